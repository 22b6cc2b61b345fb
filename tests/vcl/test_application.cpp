// The application object: the title and full-stop rules, the error box, handlers bound from a form's layout
// and the exceptions they throw, layout faults found at creation, the icon, Qt's translations, the end of Run.
#include "ModalAnswer.h"
#include "forms/LayoutOnlyForm.h"
#include "forms/TProbeForm.h"
#include "ui_MissingHandler.h"
#include "ui_PlainForm.h"
#include "ui_QtSlotHandler.h"
#include "ui_UnclickableControl.h"
#include "ui_UnknownBorderStyle.h"
#include "ui_UnknownPosition.h"
#include "vcl/ApplicationTitle.h"
#include "vcl/Dialogs.h"
#include "vcl/ELayoutError.h"
#include "vcl/ErrorBoxText.h"
#include "vcl/TApplication.h"

#include <QPointer>
#include <QTest>
#include <QWindow>

#include <functional>
#include <memory>

// Lets a callable be a column of test data, as layoutFaultsStopCreation_data needs.
Q_DECLARE_METATYPE(std::function<void()>)

namespace {

// A probe form created through the application object, deleted at the end of the test.
std::unique_ptr<TProbeForm> createProbeForm()
{
    // CreateForm hands the new form back through this pointer. The caller's unique_ptr then
    // deletes it when the test ends, which later tests rely on: they expect the first form they
    // create to be the main form, not one left over from an earlier test.
    TProbeForm* form = nullptr;
    Application->CreateForm(form);
    return std::unique_ptr<TProbeForm>(form);
}

// Returns the creation as a callable instead of doing it, so that a data row can pick a layout by
// its type and the exception is thrown inside the test's try block, not while the rows are built.
template <class Ui>
std::function<void()> creatingForm()
{
    return [] {
        LayoutOnlyForm<Ui>* form = nullptr;
        Application->CreateForm(form);
    };
}

// The box centred on the screen, frame included, in whole pixels.
bool isCentred(const MessageBoxSeen& box)
{
    // The screen's own corner is subtracted, so a screen that does not start at 0,0 works too. The
    // division drops an odd pixel: a frame 301 wide on a screen 1920 wide must start at exactly
    // 809, from 1619 / 2.
    return box.frame.left() - box.screen.left() == (box.screen.width() - box.frame.width()) / 2
        && box.frame.top() - box.screen.top() == (box.screen.height() - box.frame.height()) / 2;
}

}  // namespace

// QTest runs the slots in the order they are declared, and a slot with a _data partner runs once
// for each row of it. All of them share the one Application object, so the order matters at both
// ends: Initialize first, Run last.
class TestApplication : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { Application->Initialize(); }

    void titleFromTheExecutableName_data()
    {
        // The rows pin one rule: take what follows the last slash, cut it at the first dot, keep
        // the first character as it is and make the rest small. For TemBROLO the T stays and
        // emBROLO becomes embrolo.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::newRow("capitals, with extension") << "/opt/TEMBROLO.EXE" << "Tembrolo";
        QTest::newRow("already the title") << "/usr/bin/Tembrolo" << "Tembrolo";
        QTest::newRow("first letter kept small") << "/usr/bin/tembrolo" << "tembrolo";
        QTest::newRow("mixed case") << "/home/u/TemBROLO" << "Tembrolo";
        QTest::newRow("cut at the first dot") << "/a/Player.v2.bin" << "Player";
        QTest::newRow("dots in the folder only") << "/a.b/c.d/ABC" << "Abc";
        QTest::newRow("Cyrillic") << "/opt/ПЛЕЕР.exe" << "Плеер";
        QTest::newRow("no folder") << "RUN" << "Run";
        QTest::newRow("digits and signs") << "/x/MP3-PLAYER_2" << "Mp3-player_2";
        // The first dot is also the first character here, so nothing is left of the name.
        QTest::newRow("starts with a dot") << "/x/.HIDDEN" << "";
        QTest::newRow("empty") << "" << "";
    }
    void titleFromTheExecutableName()
    {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QCOMPARE(vcl::titleFromExecutablePath(path), title);
    }

    void titleComesFromTheRunningBinary()
    {
        // The binary's own file name, not argv[0] (QTest passes none that could be mistaken for it).
        QCOMPARE(vcl::runningExecutablePath(), QCoreApplication::applicationFilePath());
        // The title follows the name of this test's executable, so renaming the executable changes
        // the expected value. Its small first letter is kept, as in the tembrolo row above.
        QCOMPARE(Application->Title(), QStringLiteral("test_application"));
    }

    void fullStopRule_data()
    {
        // The rows fit a comparison of character codes, not a test for punctuation: a stop is
        // added when the last character sorts after the full stop, U+002E. The hyphen, U+002D, is
        // just below and gets none; the slash, U+002F, is just above and gets one, as do digits,
        // letters and the question mark.
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("text");
        QTest::newRow("letter") << "No MCI device open" << "No MCI device open.";
        QTest::newRow("Cyrillic letter") << "Файл не найден" << "Файл не найден.";
        QTest::newRow("full stop") << "Done." << "Done.";
        QTest::newRow("exclamation mark") << "Stop!" << "Stop!";
        QTest::newRow("closing parenthesis") << "failed (code 5)" << "failed (code 5)";
        QTest::newRow("hyphen sorts before") << "a-" << "a-";
        QTest::newRow("space sorts before") << "trailing " << "trailing ";
        QTest::newRow("slash sorts after") << "/tmp/" << "/tmp/.";
        QTest::newRow("digit") << "code 42" << "code 42.";
        QTest::newRow("question mark sorts after") << "Why?" << "Why?.";
        QTest::newRow("closing quote") << "«тест.mp3»" << "«тест.mp3».";
        QTest::newRow("one character") << "x" << "x.";
        // With no last character to compare, an empty message stays empty.
        QTest::newRow("empty") << "" << "";
    }
    void fullStopRule()
    {
        QFETCH(QString, message);
        QFETCH(QString, text);
        QCOMPARE(vcl::errorBoxText(message), text);
    }

    void errorBoxReportsTheExceptionAndTheProgramGoesOn_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("text");
        // The thrown text ends in a letter, so the full-stop rule adds the stop seen here.
        QTest::newRow("std::exception, UTF-8") << "ThrowingButton" << "Файл «тест.mp3» не открыт.";
        // A thrown int carries no message, so the box shows a fixed text instead.
        QTest::newRow("of no known type") << "UnknownThrowButton" << "Неизвестная ошибка.";
    }
    void errorBoxReportsTheExceptionAndTheProgramGoesOn()
    {
        QFETCH(QString, button);
        QFETCH(QString, text);
        const auto form = createProbeForm();
        form->Show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));

        MessageBoxSeen box;
        // The answer holds a reference to box, so box is declared first and outlives it.
        const ModalAnswer answer(readAndCloseMessageBox(box));
        // The handler runs, throws and has its box closed within this call, so the results can be
        // checked straight after it.
        QTest::mouseClick(form->findChild<QPushButton*>(button), Qt::LeftButton);
        QVERIFY(answer.answered());
        QVERIFY(box.wasMessageBox);
        QCOMPARE(box.title, Application->Title());
        QCOMPARE(box.text, text);
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.buttons, QList<QMessageBox::StandardButton>{QMessageBox::Ok});
        QVERIFY2(isCentred(box), qPrintable(QStringLiteral("box at %1,%2 %3×%4 on a %5×%6 screen")
                                                .arg(box.frame.x()).arg(box.frame.y()).arg(box.frame.width())
                                                .arg(box.frame.height()).arg(box.screen.width())
                                                .arg(box.screen.height())));

        // Back in the event loop, the same window answers the next click.
        QVERIFY(form->isVisible());
        QTest::mouseClick(form->CountButton, Qt::LeftButton);
        QCOMPARE(form->clicks, 1);
    }

    void menuItemsAreBoundAndDispatchedToo()
    {
        const auto form = createProbeForm();
        form->Show();
        // Two triggers must count exactly 2; a handler connected twice would make it 4.
        form->N2->trigger();
        form->N2->trigger();
        QCOMPARE(form->clicks, 2);

        MessageBoxSeen box;
        const ModalAnswer answer(readAndCloseMessageBox(box));
        // No mouse event or event loop lies between this call and the handler, so an exception
        // that was not caught on the way back would leave the test body.
        form->N3->trigger();
        QVERIFY(answer.answered());
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.text, QStringLiteral("Файл «тест.mp3» не открыт."));
    }

    void showMessageHasNoIconAndOneOk()
    {
        MessageBoxSeen box;
        const ModalAnswer answer(readAndCloseMessageBox(box));
        ShowMessage(QStringLiteral("ICQ: 123456"));
        QVERIFY(answer.answered());
        QCOMPARE(box.title, Application->Title());
        // The text ends in a digit, which an error box would follow with a full stop; ShowMessage
        // shows it as given.
        QCOMPARE(box.text, QStringLiteral("ICQ: 123456"));
        QCOMPARE(box.icon, QMessageBox::NoIcon);
        QCOMPARE(box.buttons, QList<QMessageBox::StandardButton>{QMessageBox::Ok});
        QVERIFY(isCentred(box));
    }

    // A box is the transient of the form in use, so the desktop keeps it with that window; with none in use
    // (a command from the shell's media controls), of the main form.
    void boxBelongsToTheFormInUse_data()
    {
        QTest::addColumn<bool>("secondInUse");
        QTest::newRow("the second form in use") << true;
        QTest::newRow("no form in use") << false;
    }
    void boxBelongsToTheFormInUse()
    {
        QFETCH(bool, secondInUse);
        const auto main = createProbeForm();
        const auto second = createProbeForm();
        // The form created first is the main form, whichever is shown or active later.
        QCOMPARE(Application->MainForm(), main.get());
        main->Show();
        second->Show();
        // Sets the active window directly, so the case does not depend on which window the desktop
        // would activate. Null stands for no form in use.
        QApplication::setActiveWindow(secondInUse ? second.get() : nullptr);
        TForm* const owner = secondInUse ? second.get() : main.get();
        QWidget* parent = nullptr;
        QWindow* transientParent = nullptr;
        // Both parents are read while the box is still open, since it need not exist once
        // ShowException returns. Afterwards the pointers are only compared with the owner, which
        // is still alive.
        const ModalAnswer answer([&](QWidget& box) {
            parent = box.parentWidget();
            transientParent = box.windowHandle()->transientParent();
            box.close();
        });
        Application->ShowException(QStringLiteral("Файл «тест.mp3» не открыт"));
        QVERIFY(answer.answered());
        QCOMPARE(parent, owner);
        QCOMPARE(transientParent, owner->windowHandle());
    }

    void layoutFaultsStopCreation_data()
    {
        QTest::addColumn<std::function<void()>>("create");
        // Parts that the error message must contain, in any order: what is at fault and why.
        QTest::addColumn<QStringList>("messageNames");
        QTest::newRow("handler name with no method")
            << creatingForm<Ui::MissingHandler>()
            << QStringList{"MissingHandler1", "Button1", "NoSuchHandler()", "has no method"};
        QTest::newRow("Qt's own slot as a handler")
            << creatingForm<Ui::QtSlotHandler>()
            << QStringList{"QtSlotHandler1", "Button1", "deleteLater", "not a slot or Q_INVOKABLE method"};
        QTest::newRow("OnClick on a label")
            << creatingForm<Ui::UnclickableControl>() << QStringList{"Label1", "QLabel cannot be clicked"};
        QTest::newRow("unknown BorderStyle")
            << creatingForm<Ui::UnknownBorderStyle>() << QStringList{"BorderStyle", "bsDialog", "bsSizeToolWin"};
        QTest::newRow("unknown Position")
            << creatingForm<Ui::UnknownPosition>() << QStringList{"Position", "poDesktopCenter", "poScreenCenter"};
    }
    void layoutFaultsStopCreation()
    {
        QFETCH(std::function<void()>, create);
        QFETCH(QStringList, messageNames);
        // A creation that fails must not leave a half-built window behind; one would raise this
        // count.
        const auto windowsBefore = QApplication::topLevelWidgets().size();
        try {
            // Only ELayoutError is caught below, so an exception of another type fails the test.
            create();
            QFAIL("the form was created");
        } catch (const ELayoutError& error) {
            const QString message = QString::fromUtf8(error.what());
            for (const QString& name : messageNames)
                QVERIFY2(message.contains(name), qPrintable(message));
        }
        QCOMPARE(QApplication::topLevelWidgets().size(), windowsBefore);
    }

    void applicationIconFromTheResource()
    {
        // This test is built with the program's resource file, as the program is.
        const QImage icon(QStringLiteral(":/MAINICON.xpm"));
        QVERIFY(!icon.isNull());
        // QImage's comparison also takes size and pixel format into account, so both sides are
        // brought to one format first.
        QCOMPARE(QApplication::windowIcon().pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32),
                 icon.convertToFormat(QImage::Format_ARGB32));
    }

    void qtSpeaksRussianWhateverTheLocale()
    {
        // The test runs in the C locale: the standard buttons come from Qt's Russian catalogue all the same.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Отмена"));
    }

    // Last: the loop ends the application for good.
    void runEndsWhenTheMainFormCloses()
    {
        // Plain pointers, unlike in the other tests: Run deletes these forms itself, and a
        // unique_ptr would delete them again.
        TProbeForm* mainForm = nullptr;
        Application->CreateForm(mainForm);
        LayoutOnlyForm<Ui::PlainForm>* otherForm = nullptr;
        Application->CreateForm(otherForm);
        QCOMPARE(Application->MainForm(), mainForm);
        // QPointer turns null when its object is destroyed, so it can be checked after Run, when
        // the plain pointers must no longer be used.
        const QPointer<TForm> watchedMain(mainForm);
        const QPointer<TForm> watchedOther(otherForm);
        // The other form stays open: closing the main one ends the program all the same.
        QTimer::singleShot(0, mainForm, [otherForm, mainForm] {
            // Runs only once Run has started the event loop, so the main form closes inside it.
            otherForm->Show();
            mainForm->Close();
        });
        // Returns when the loop ends. If the open second form kept the program alive, the test
        // would hang here.
        Application->Run();
        QVERIFY(Application->Terminated());
        QVERIFY(watchedMain.isNull());  // Run destroyed the forms it owned
        QVERIFY(watchedOther.isNull());
    }
};

// Makes the QApplication before any slot runs, so Initialize finds one already there.
QTEST_MAIN(TestApplication)
#include "test_application.moc"
