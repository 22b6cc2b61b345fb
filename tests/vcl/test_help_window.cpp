// The help window, created as the program creates it (hidden, after the main window): its layout and text,
// Справка showing it and bringing it to the front, OK and the close box hiding it, and what lasts in between.
#include "MainUnit.h"
#include "ModalAnswer.h"
#include "RadioClick.h"
#include "Unit2.h"
#include "vcl/TApplication.h"

#include <QAbstractTextDocumentLayout>
#include <QFontInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QWindow>

namespace {

// Types `text` as a keyboard does: a key event for each character, carrying it as its text. (QTest::keyClicks
// aborts on a character without a Latin key.)
void typeText(QWidget* widget, const QString& text)
{
    for (const QChar character : text)
        QTest::sendKeyEvent(QTest::Click, widget, static_cast<Qt::Key>(character.toUpper().unicode()),
                            QString(character), Qt::NoModifier);
}

int visibleHelpWindows()
{
    int count = 0;
    for (QWidget* window : QApplication::topLevelWidgets())
        count += qobject_cast<TForm2*>(window) && window->isVisible() ? 1 : 0;
    return count;
}

}  // namespace

class TestHelpWindow : public QObject {
    Q_OBJECT

private slots:
    // Each case has both windows of its own, created as the program creates them; the main window is shown.
    void init()
    {
        Application->CreateForm(Form1);
        Application->CreateForm(Form2);
        Form1->Show();
        QVERIFY(QTest::qWaitForWindowActive(Form1));
    }
    void cleanup()
    {
        delete Form2;
        Form2 = nullptr;
        delete Form1;
        Form1 = nullptr;
    }

    // Its controls cost nothing until it is first shown.
    void createdHidden()
    {
        QVERIFY(!Form2->isVisible());
        QCOMPARE(Application->MainForm(), Form1);
        QVERIFY(Form2->findChildren<QWidget*>().isEmpty());
        QVERIFY(!Form2->Memo1);
    }

    void firstShowIsCentred()
    {
        QVERIFY(showHelp());
        QCOMPARE(Form2->windowTitle(), QStringLiteral("Справка Tembrolo"));
        QCOMPARE(Form2->frameGeometry().size(), QSize(655, 242));
        const QRect screen = Form2->screen()->geometry();
        QCOMPARE(Form2->frameGeometry().topLeft(), QPoint((screen.width() - 655) / 2, (screen.height() - 242) / 2));
        QCOMPARE(Form2->windowType(), Qt::Window);
        QVERIFY(!Form2->menuWidget());
        QCOMPARE(Form2->font().family(), QStringLiteral("MS Sans Serif"));
        QCOMPARE(QFontInfo(Form2->font()).pixelSize(), 11);
        QCOMPARE(Form2->font().bold(), false);
        QCOMPARE(Form2->palette().color(Form2->backgroundRole()), QApplication::palette().color(QPalette::Button));
        QCOMPARE(Form2->centralWidget()->mapTo(Form2, QPoint(0, 0)), QPoint(0, 0));
    }

    void controls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<int>("pixelSize");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<int>("textRole");  // the palette role the control draws its text in
        QTest::newRow("Memo1") << "Memo1" << QRect(8, 8, 633, 153) << 16 << false << int(QPalette::Text);
        QTest::newRow("Button1") << "Button1" << QRect(216, 176, 177, 33) << 19 << true << int(QPalette::ButtonText);
    }
    void controls()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(int, pixelSize);
        QFETCH(bool, bold);
        QFETCH(int, textRole);
        QVERIFY(showHelp());
        auto* control = Form2->findChild<QWidget*>(name);
        QVERIFY(control);
        QCOMPARE(control->parentWidget(), Form2->centralWidget());
        QCOMPARE(control->geometry(), geometry);
        QCOMPARE(control->font().family(), QStringLiteral("Comic Sans MS"));
        // The text box's face is set smaller where the stand-in's lines would not fit (allSixLinesShowWhole).
        if (name == QLatin1String("Memo1"))
            QVERIFY(QFontInfo(control->font()).pixelSize() <= pixelSize);
        else
            QCOMPARE(QFontInfo(control->font()).pixelSize(), pixelSize);
        QCOMPARE(control->font().bold(), bold);
        QCOMPARE(control->palette().color(QPalette::Active, QPalette::ColorRole(textRole)), QColor(128, 0, 0));
        QCOMPARE(control->palette().color(QPalette::Inactive, QPalette::ColorRole(textRole)), QColor(128, 0, 0));
        QVERIFY(control->isVisible());
    }

    void okButton()
    {
        QVERIFY(showHelp());
        QCOMPARE(Form2->Button1->text(), QStringLiteral("OK"));
        QCOMPARE(Form2->Button1->property("OnClick").toString(), QStringLiteral("Button1Click"));
    }

    void helpText_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("text");
        QTest::newRow("1") << 0
                           << " Можно открывать по одному файлу с расширениями *.mp3, *.wav и *.wave. Для ";
        QTest::newRow("2") << 1 << "того, чтобы остановить звучание, нажмите в главном меню ";
        QTest::newRow("3") << 2 << "Операции->Остановить.";
        QTest::newRow("4") << 3
                           << " Если возникли ещё какие-то вопросы, то их или оставьте на моём сайте в ";
        QTest::newRow("5") << 4
                           << "гостевой книге, или напишите на мою почту, или задайте мне в ICQ. Адреса на ";
        QTest::newRow("6") << 5 << "главной форме.";
    }
    void helpText()
    {
        QFETCH(int, line);
        QFETCH(QString, text);
        QVERIFY(showHelp());
        QCOMPARE(Form2->Memo1->blockCount(), 6);
        QCOMPARE(Form2->Memo1->document()->findBlockByNumber(line).text(), text);
    }

    void helpTextIsAnEditableBoxWithoutScrollBars()
    {
        QVERIFY(showHelp());
        QPlainTextEdit& memo = *Form2->Memo1;
        QVERIFY(!memo.isReadOnly());
        QCOMPARE(memo.lineWrapMode(), QPlainTextEdit::WidgetWidth);
        QCOMPARE(memo.wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
        QCOMPARE(memo.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(memo.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    }

    // The six lines show whole in the box, at its size, with no scroll bar: "главной форме." showed only the
    // top half of its letters in the stand-in face, whose lines are taller than the designed face's. The suite
    // runs this at scale 1 and 2.
    void allSixLinesShowWhole()
    {
        QVERIFY(showHelp());
        QPlainTextEdit& memo = *Form2->Memo1;
        QCOMPARE(memo.blockCount(), 6);
        QCOMPARE(memo.size(), QSize(633, 153));
        qreal bottom = memo.document()->documentMargin();
        for (QTextBlock block = memo.document()->begin(); block.isValid(); block = block.next())
            bottom += memo.document()->documentLayout()->blockBoundingRect(block).height();
        QVERIFY2(bottom <= memo.viewport()->height(),
                 qPrintable(QStringLiteral("the last line ends at %1 px of %2").arg(bottom).arg(memo.viewport()->height())));
        QCOMPARE(memo.verticalScrollBar()->maximum(), 0);  // it would scroll to a line shown in part
        QVERIFY(QFontInfo(memo.font()).pixelSize() >= 12);  // still a text to read
    }

    void enterBreaksTheLine()
    {
        QVERIFY(showHelp());
        QPlainTextEdit& memo = *Form2->Memo1;
        memo.setFocus();
        memo.moveCursor(QTextCursor::End);
        QTest::keyClick(&memo, Qt::Key_Return);
        QCOMPARE(memo.blockCount(), 7);
        QCOMPARE(memo.document()->lastBlock().text(), QString());
        QVERIFY(Form2->isVisible());  // not taken as a press of OK
    }

    void tabOrder()
    {
        QVERIFY(showHelp());
        const QString text = Form2->Memo1->toPlainText();
        Form2->Memo1->setFocus();
        QStringList visited;
        for (int i = 0; i < 2; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(visited, (QStringList{"Button1", "Memo1"}));
        QCOMPARE(Form2->Memo1->toPlainText(), text);  // Tab leaves the box, it is not typed into it
    }

    void keysOnOkPressIt_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier);
        QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    }
    void keysOnOkPressIt()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QVERIFY(showHelp());
        Form2->Button1->setFocus();
        QTest::keyClick(Form2->Button1, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QVERIFY(!Form2->isVisible());
    }

    void okAndTheCloseBoxOnlyHide_data()
    {
        QTest::addColumn<bool>("byCloseBox");
        QTest::newRow("OK") << false;
        QTest::newRow("close box") << true;
    }
    void okAndTheCloseBoxOnlyHide()
    {
        QFETCH(bool, byCloseBox);
        QVERIFY(showHelp());
        const QPointer<TForm2> help = Form2;
        hideHelp(byCloseBox);
        QVERIFY(!Form2->isVisible());
        QVERIFY(help);
        QVERIFY(Form1->isVisible());
        QVERIFY(!Application->Terminated());
    }

    void textSizeAndPlaceLastWhileHidden_data()
    {
        QTest::addColumn<bool>("byCloseBox");
        QTest::newRow("hidden by OK") << false;
        QTest::newRow("hidden by the close box") << true;
    }
    void textSizeAndPlaceLastWhileHidden()
    {
        QFETCH(bool, byCloseBox);
        QVERIFY(showHelp());
        Form2->Memo1->setFocus();
        Form2->Memo1->moveCursor(QTextCursor::End);
        typeText(Form2->Memo1, QStringLiteral(" Прочитано."));
        QVERIFY(Form2->Memo1->toPlainText().endsWith(QStringLiteral("главной форме. Прочитано.")));
        Form2->resize(Form2->size() + QSize(40, 30));
        Form2->move(Form2->pos() + QPoint(37, -41));
        const QString text = Form2->Memo1->toPlainText();
        const QRect frame = Form2->frameGeometry();

        hideHelp(byCloseBox);
        QVERIFY(showHelp());
        QCOMPARE(Form2->Memo1->toPlainText(), text);
        QCOMPARE(Form2->frameGeometry(), frame);
    }

    void helpWhileShownComesToTheFront()
    {
        QVERIFY(showHelp());
        const QRect frame = Form2->frameGeometry();
        Form1->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Form1));
        Form1->N6->trigger();
        QVERIFY(QTest::qWaitForWindowActive(Form2));
        QCOMPARE(visibleHelpWindows(), 1);
        QCOMPARE(Form2->frameGeometry(), frame);  // not centred again
    }

    void mainWindowStaysUsable()
    {
        QVERIFY(showHelp());
        QVERIFY(!Form2->isModal());
        QVERIFY(!QApplication::activeModalWidget());
        MessageBoxSeen box;
        const ModalAnswer answer(readAndCloseMessageBox(box));
        clickIndicator(Form1->RadioButton1);
        QVERIFY(answer.answered());
        QCOMPARE(box.text, ContactSiteText);
        QVERIFY(Form1->RadioButton1->isChecked());
        QVERIFY(Form2->isVisible());
    }

private:
    // Справка, as the menu gives it; true once the help window is shown and active.
    static bool showHelp()
    {
        Form1->N6->trigger();
        return Form2->isVisible() && QTest::qWaitForWindowActive(Form2);
    }

    static void hideHelp(bool byCloseBox)
    {
        if (byCloseBox)
            Form2->windowHandle()->close();
        else
            QTest::mouseClick(Form2->Button1, Qt::LeftButton);
    }
};

QTEST_MAIN(TestHelpWindow)
#include "test_help_window.moc"
