// The program's main window, created as the program creates it: its layout, menu, bindings and tab order,
// and the Open, Stop and Exit commands on a real media device (playing into files at real-time pace).
#include "FileDialogAnswer.h"
#include "MainUnit.h"
#include "ModalAnswer.h"
#include "mci/Device.h"
#include "mci/DeviceError.h"
#include "mci/FileOutput.h"
#include "vcl/EMCIDeviceError.h"
#include "vcl/ErrorBoxText.h"
#include "vcl/MediaBarButton.h"
#include "vcl/SchemeContrast.h"
#include "vcl/TApplication.h"

#include <QAccessible>
#include <QFile>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

using vcl::MediaButton;

namespace {

// Joins the fixtures directory, a string literal macro, to the name at compile time and run time
// respectively. The name is read as Latin-1, so fixture file names have to stay within that set.
QString fixture(const char* name)
{
    return QStringLiteral(TEMBROLO_FIXTURES "/") + QLatin1String(name);
}

// Half of it, 22050, is the half-second mark that bar positions are compared with.
constexpr std::int64_t framesPerSecond = 44100;  // every fixture here

// Tries the classes that carry a caption in turn. A widget of none of them, such as the media bar,
// gives a null string, which compares equal to the "" in its row of controls_data().
QString captionOf(const QWidget& widget)
{
    if (const auto* label = qobject_cast<const QLabel*>(&widget))
        return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(&widget))
        return button->text();
    if (const auto* group = qobject_cast<const QGroupBox*>(&widget))
        return group->title();
    return {};
}

// Searches the bar's children at every depth for the one that stands for this button. Callers use
// the result without a null check, so ask only for buttons the bar really has.
vcl::MediaBarButton* barButton(TMediaPlayer& bar, MediaButton button)
{
    for (auto* child : bar.findChildren<vcl::MediaBarButton*>())
        if (child->button() == button)
            return child;
    return nullptr;
}

// Goes through the list of all buttons, not through the widgets found, so each listed button must
// have its widget in the bar. The result is 0 when the bar offers no command.
int usableButtonCount(TMediaPlayer& bar)
{
    int usable = 0;
    for (const auto button : vcl::allMediaButtons)
        usable += barButton(bar, button)->isEnabled() ? 1 : 0;
    return usable;
}

// The text that the error box shows when the device refuses `path`.
QString errorBoxTextFor(const QString& path)
{
    // A device of its own, separate from the window's bar, so asking for the text leaves the bar's
    // state alone.
    mci::Device device;
    try {
        // encodeName() gives the path in the file system's encoding, which matters for the
        // Cyrillic name among the refused files.
        device.open(QFile::encodeName(path).toStdString());
    } catch (const mci::DeviceError& error) {
        return vcl::errorBoxText(QString::fromUtf8(EMCIDeviceError::fromDevice(error).what()));
    }
    // Reached when the device accepts the file. The caller checks for this empty result, so a
    // fixture that opens after all can't pass as a refused one.
    return {};
}

}  // namespace

// Qt Test runs the private slots in the order they are declared, and calls a slot once for each
// row of the _data slot that bears its name. init() and cleanup() surround every such row, so no
// row sees the window of another, though the palette, the outputs and the application object are
// shared by all of them.
class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    // Runs once, ahead of the first init(), so the output is in place before any window exists.
    void initTestCase()
    {
        // At one times real time, positions advance with the clock. The tests that wait for half a
        // second of sound, or for a file's end, rely on that.
        auto files = std::make_shared<mci::FileBackend>(output_.path().toStdString(),
                                                        mci::FileBackend::Pace{.timesRealTime = 1});
        // The lambda holds a shared pointer, which keeps the backend alive after this function
        // returns; each call hands out the same one.
        mci::Device::useOutputs([files] { return files; });
        QVERIFY(QFile::exists(fixture("tone440.wav")));
    }

    // Each case has a main window of its own, created and shown as the program does.
    void init()
    {
        // CreateForm() sets the global Form1, through which every test reaches the window.
        Application->CreateForm(Form1);
        Form1->Show();
        // Focus and key presses depend on an active window, so no test starts before this one is.
        QVERIFY(QTest::qWaitForWindowActive(Form1));
    }
    // Also runs after a row that failed, so a broken case doesn't leave its window to the next
    // one. It deletes whichever window Form1 points to by then, which in textReadsOnADarkScheme()
    // is the second.
    void cleanup()
    {
        delete Form1;
        Form1 = nullptr;
    }

    // Positions are relative to the parent named in the row. RadioButton1 at (16, 24) inside
    // GroupBox1 at (8, 144) is therefore at (24, 168) in the central widget.
    void controls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QRect>("geometry");  // an empty size: sized to its text
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("pixelSize");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<QColor>("colour");  // invalid: the window's text colour
        const QString accent = QStringLiteral("Comic Sans MS");
        const QString windowFont = QStringLiteral("MS Sans Serif");
        const QColor maroon(128, 0, 0);
        // The only row with an empty size: controls() compares this label with its own size hint
        // instead of fixed numbers.
        QTest::newRow("Label1") << "Label1" << "centralwidget" << QRect(0, 0, 0, 0) << "Welcome to Tembrolo!"
                                << accent << 27 << true << maroon;
        QTest::newRow("MediaPlayer1") << "MediaPlayer1" << "centralwidget" << QRect(40, 48, 253, 30) << ""
                                      << windowFont << 11 << false << QColor();
        QTest::newRow("Button1") << "Button1" << "centralwidget" << QRect(8, 104, 153, 33) << "Открыть" << accent
                                 << 19 << true << maroon;
        QTest::newRow("Button2") << "Button2" << "centralwidget" << QRect(168, 104, 153, 33) << "Выход" << accent
                                 << 19 << true << maroon;
        QTest::newRow("GroupBox1") << "GroupBox1" << "centralwidget" << QRect(8, 144, 321, 81)
                                   << " МОИ КОНТАКТЫ " << accent << 13 << true << maroon;
        // The leading spaces belong to the caption and are compared as they stand;
        // accessibleNamesAreTheCaptionsWords() checks that they are not spoken.
        QTest::newRow("RadioButton1") << "RadioButton1" << "GroupBox1" << QRect(16, 24, 113, 17) << "   Сайт"
                                      << accent << 13 << true << maroon;
        QTest::newRow("RadioButton2") << "RadioButton2" << "GroupBox1" << QRect(192, 24, 113, 17) << "   Мыло"
                                      << accent << 13 << true << maroon;
        QTest::newRow("RadioButton3") << "RadioButton3" << "GroupBox1" << QRect(16, 56, 113, 17) << "   ICQ"
                                      << accent << 13 << true << maroon;
        QTest::newRow("RadioButton4") << "RadioButton4" << "GroupBox1" << QRect(192, 56, 113, 17) << "    ЖЖ"
                                      << accent << 13 << true << maroon;
    }
    void controls()
    {
        QFETCH(QString, name);
        QFETCH(QString, parent);
        QFETCH(QRect, geometry);
        QFETCH(QString, caption);
        QFETCH(QString, family);
        QFETCH(int, pixelSize);
        QFETCH(bool, bold);
        QFETCH(QColor, colour);
        auto* control = Form1->findChild<QWidget*>(name);
        // A failed QVERIFY leaves the function, so the lines below can rely on the pointer.
        QVERIFY(control);
        QCOMPARE(control->parentWidget()->objectName(), parent);
        QCOMPARE(control->pos(), geometry.topLeft());
        // isEmpty() is true for a width or height of zero or less, which selects the size hint.
        QCOMPARE(control->size(), geometry.isEmpty() ? control->sizeHint() : geometry.size());
        QCOMPARE(captionOf(*control), caption);
        // This is the family asked for, which holds even on a machine without that font.
        QCOMPARE(control->font().family(), family);
        // QFontInfo reports the font actually in use, so the size is in pixels even where the font
        // was set in points; QFont::pixelSize() would give -1 then.
        QCOMPARE(QFontInfo(control->font()).pixelSize(), pixelSize);
        QCOMPARE(control->font().bold(), bold);
        // The role that paints the text differs between a label and a push button, so each control
        // is asked for its own.
        QCOMPARE(control->palette().color(control->foregroundRole()),
                 colour.isValid() ? colour : Form1->palette().color(QPalette::WindowText));
        QVERIFY(control->isVisible());
    }

    // A screen reader says the captions' words, without the spaces the layout places them with.
    void accessibleNamesAreTheCaptionsWords()
    {
        const std::pair<const char*, const char*> expected[] = {
            {"RadioButton1", "Сайт"}, {"RadioButton2", "Мыло"}, {"RadioButton3", "ICQ"}, {"RadioButton4", "ЖЖ"},
            {"GroupBox1", "МОИ КОНТАКТЫ"}, {"Button1", "Открыть"}, {"Button2", "Выход"}};
        for (const auto& [name, words] : expected) {
            // Qt owns the returned interface, so it must not be deleted here. It is null for a
            // null object, which the next line catches.
            QAccessibleInterface* control = QAccessible::queryAccessibleInterface(Form1->findChild<QWidget*>(name));
            QVERIFY(control);
            QCOMPARE(control->text(QAccessible::Name), QString::fromUtf8(words));
        }
    }

    // On a dark colour scheme the layout's maroon is made lighter until it reads at WCAG AA's 4.5:1 on each
    // control's face, whether the program starts in it or the desktop switches to it; back on a light one it is
    // exact maroon again (controls()).
    void textReadsOnADarkScheme()
    {
        // Kept to put back at the end, because the application's palette outlives this test's
        // window.
        const QPalette light = QApplication::palette();
        // This constructor takes the button colour first and the window colour second, and derives
        // the other roles from them.
        QPalette dark(QColor(0x35, 0x35, 0x35), QColor(0x2b, 0x2b, 0x2b));  // Adwaita-dark's button and window
        dark.setColor(QPalette::Base, QColor(0x2d, 0x2d, 0x2d));
        for (const auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
            dark.setColor(role, QColor(0xee, 0xee, 0xee));
        const char* const names[] = {"Label1", "Button1", "Button2", "GroupBox1", "RadioButton1", "RadioButton2",
                                     "RadioButton3", "RadioButton4"};
        const auto textOf = [](const QWidget* control) { return control->palette().color(control->foregroundRole()); };
        // Returns an empty string when every control passes, otherwise a description of the first
        // that fails. Comparing it with QString() makes the test's failure message name the
        // control and its colours.
        const auto readsOnDark = [&] {
            for (const char* name : names) {
                const auto* control = Form1->findChild<QWidget*>(name);
                // Only a push button fills a face of its own; the others draw on the window's.
                const QColor face = dark.color(control->inherits("QPushButton") ? QPalette::Button : QPalette::Window);
                const QColor text = textOf(control);
                // By the WCAG formula, unchanged maroon on this window colour reaches only about
                // 1.3:1. The hue test stops a switch to grey or white from passing: red has hue 0,
                // while colours without a hue give -1.
                if (vcl::contrastRatio(text, face) < 4.5 || text.hslHue() != 0)  // still the layout's red
                    return QStringLiteral("%1: %2 on %3, %4:1")
                        .arg(QLatin1String(name), text.name(), face.name())
                        .arg(vcl::contrastRatio(text, face));
            }
            return QString();
        };
        // Demands the exact colour, so a maroon that stayed partly lightened after the switch back
        // fails.
        const auto maroonOnLight = [&] {
            for (const char* name : names) {
                const QColor text = textOf(Form1->findChild<QWidget*>(name));
                if (text != QColor(128, 0, 0))
                    return QStringLiteral("%1: %2 on the light scheme").arg(QLatin1String(name), text.name());
            }
            return QString();
        };

        // The window from init() was made under the light palette. Making a new one after the
        // change covers a start in the dark scheme, and the later palette changes then cover
        // switching while it runs.
        delete Form1;
        QApplication::setPalette(dark);
        Application->CreateForm(Form1);
        QCOMPARE(readsOnDark(), QString());
        QApplication::setPalette(light);
        // QTRY_COMPARE keeps events running and asks again until the value fits or time runs out,
        // so the controls may take up the new palette after setPalette() has returned.
        QTRY_COMPARE(maroonOnLight(), QString());
        QApplication::setPalette(dark);
        QTRY_COMPARE(readsOnDark(), QString());
        QApplication::setPalette(light);  // for the tests after this one
        QTRY_COMPARE(maroonOnLight(), QString());
    }

    // The banner is sized to its text, so its width follows from the font in use and could outgrow
    // the window.
    void bannerFitsTheWindow()
    {
        QVERIFY2(Form1->Label1->width() <= Form1->centralWidget()->width(),
                 qPrintable(QStringLiteral("banner %1 px wide").arg(Form1->Label1->width())));
    }

    void window()
    {
        QCOMPARE(Form1->windowTitle(), QStringLiteral("Tembrolo"));
        // The frame size includes the title bar and borders, not just the client area.
        QCOMPARE(Form1->frameGeometry().size(), QSize(340, 277));
        const QRect screen = Form1->screen()->geometry();
        // Integer division rounds down as the window's own centring must: on an 800 by 600 screen
        // the corner is (230, 161), from 460 / 2 and 323 / 2.
        QCOMPARE(Form1->frameGeometry().topLeft(), QPoint((screen.width() - 340) / 2, (screen.height() - 277) / 2));
        QCOMPARE(Form1->windowType(), Qt::Window);
        QCOMPARE(Form1->font().family(), QStringLiteral("MS Sans Serif"));
        QCOMPARE(QFontInfo(Form1->font()).pixelSize(), 11);
        QCOMPARE(Form1->font().bold(), false);
        // The form is painted in the palette's button colour, not its window colour.
        QCOMPARE(Form1->palette().color(Form1->backgroundRole()), QApplication::palette().color(QPalette::Button));
        QCOMPARE(Form1->menuBar(), Form1->MainMenu1);
        // The controls sit in the client area below the menu bar.
        QCOMPARE(Form1->centralWidget()->mapTo(Form1, QPoint(0, 0)), QPoint(0, Form1->MainMenu1->height()));
    }

    void menu()
    {
        const QList<QAction*> bar = Form1->MainMenu1->actions();
        QCOMPARE(bar.size(), 2);
        // Compares the action objects themselves, so both the order in the bar and the members of
        // Form1 are checked.
        QCOMPARE(bar[0], Form1->N1->menuAction());
        QCOMPARE(bar[0]->text(), QStringLiteral("Операции"));
        QCOMPARE(bar[1], Form1->N6);
        QCOMPARE(bar[1]->text(), QStringLiteral("Справка"));
        QVERIFY(!Form1->N6->menu());  // a command of its own, no drop-down

        const QList<QAction*> operations = Form1->N1->actions();
        // The outer parentheses are needed: the preprocessor would otherwise split the braced list
        // at its commas into further macro arguments.
        QCOMPARE(operations, (QList<QAction*>{Form1->N2, Form1->N3, Form1->N4, Form1->N5}));
        QCOMPARE(Form1->N2->text(), QStringLiteral("Открыть"));
        QCOMPARE(Form1->N3->text(), QStringLiteral("Остановить"));
        QVERIFY(Form1->N4->isSeparator());
        QCOMPARE(Form1->N5->text(), QStringLiteral("Выход"));
        // The separator N4 is left out, as it has no text or key to check.
        for (QAction* item : {Form1->N1->menuAction(), Form1->N2, Form1->N3, Form1->N5, Form1->N6}) {
            QVERIFY2(item->shortcut().isEmpty(), qPrintable(item->text()));
            // In a Qt menu text an ampersand marks the access key, so its absence means that the
            // item has none.
            QVERIFY2(!item->text().contains(u'&'), qPrintable(item->text()));
        }
    }

    // Each row pairs an object's name with the name of the handler it should carry.
    void bindings_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("handler");
        QTest::newRow("Button1") << "Button1" << "Button1Click";
        QTest::newRow("N2") << "N2" << "N2Click";
        QTest::newRow("N3") << "N3" << "N3Click";
        QTest::newRow("Button2") << "Button2" << "Button2Click";
        QTest::newRow("N5") << "N5" << "N5Click";
        QTest::newRow("N6") << "N6" << "N6Click";
        QTest::newRow("RadioButton1") << "RadioButton1" << "RadioButton1Click";
        QTest::newRow("RadioButton2") << "RadioButton2" << "RadioButton2Click";
        QTest::newRow("RadioButton3") << "RadioButton3" << "RadioButton3Click";
        QTest::newRow("RadioButton4") << "RadioButton4" << "RadioButton4Click";
    }
    void bindings()
    {
        QFETCH(QString, control);
        QFETCH(QString, handler);
        // Looked up as a QObject because the names cover both widgets and menu actions.
        auto* object = Form1->findChild<QObject*>(control);
        QVERIFY(object);
        // An unset property reads as an empty string and fails here. Nothing is clicked in this
        // test; it checks only names.
        QCOMPARE(object->property("OnClick").toString(), handler);
        // indexOfMethod() wants the full signature, such as "Button1Click()", and gives -1 for a
        // method that the meta-object doesn't know.
        QVERIFY(Form1->metaObject()->indexOfMethod(qPrintable(handler + QStringLiteral("()"))) >= 0);
    }

    // The visits are counted from the media bar. With no contact checked the fourth Tab has gone
    // round to Button1 again; a checked contact adds one stop, its own radio button, and the other
    // three are passed over.
    void tabOrder_data()
    {
        QTest::addColumn<QString>("checked");
        QTest::addColumn<QStringList>("visits");
        QTest::newRow("no contact checked") << QString()
                                            << QStringList{"Button1", "Button2", "MediaPlayer1", "Button1"};
        QTest::newRow("a contact checked")
            << "RadioButton3" << QStringList{"Button1", "Button2", "RadioButton3", "MediaPlayer1"};
    }
    void tabOrder()
    {
        QFETCH(QString, checked);
        QFETCH(QStringList, visits);
        if (!checked.isEmpty()) {
            auto* radio = Form1->findChild<QRadioButton*>(checked);
            // Set up before the click, because the contact box opens and has to be closed within
            // it: answered() is read directly afterwards.
            const ModalAnswer contactBox([](QWidget& box) { box.close(); });
            // Clicks near the left edge, where the round indicator is, at (6, 8) for a button 17
            // high. The middle of the widget may lie beyond a short caption.
            QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
            QVERIFY(contactBox.answered());
            QVERIFY(radio->isChecked());
            // Offscreen, no window manager gives the focus back once the box has gone.
            Form1->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(Form1));
        }
        Form1->MediaPlayer1->setFocus();
        QStringList visited;
        for (int i = 0; i < visits.size(); ++i) {
            // The key goes to whichever widget has the focus at that moment, so each press
            // continues from the stop before.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(visited, visits);
    }

    void openDialogSettings()
    {
        // Filter text and pattern alternate between the bars, and FilterIndex counts from 1 as in
        // the VCL, so the dialog begins with MP3.
        QCOMPARE(Form1->OpenDialog1->Filter(), QStringLiteral("MP3|*.mp3|Wav, wave|*.wav; *.wave"));
        QCOMPARE(Form1->OpenDialog1->FilterIndex(), 1);
        QCOMPARE(Form1->OpenDialog1->Options(),
                 TOpenDialog::TOpenOptions(TOpenDialog::ofHideReadOnly | TOpenDialog::ofEnableSizing));
        QVERIFY(!Form1->OpenDialog1->isVisible());
    }

    void barStartsWithNothingOpen()
    {
        QCOMPARE(Form1->MediaPlayer1->Mode(), mci::Mode::NotOpen);
        QCOMPARE(usableButtonCount(*Form1->MediaPlayer1), 0);
        QCOMPARE(Form1->MediaPlayer1->FileName(), QString());
    }

    void openPlaysAndTheBarShowsIt_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("file");
        QTest::newRow("button, WAV") << "Button1" << "tone440.wav";
        QTest::newRow("menu, MP3") << "N2" << "tone440.mp3";
    }
    void openPlaysAndTheBarShowsIt()
    {
        QFETCH(QString, command);
        QFETCH(QString, file);
        // open() is true only if the dialog was confirmed and no other box followed, so an error
        // box fails the test here.
        QVERIFY(open(command, fixture(qPrintable(file))));
        TMediaPlayer& bar = *Form1->MediaPlayer1;
        QCOMPARE(bar.FileName(), fixture(qPrintable(file)));
        QCOMPARE(bar.Mode(), mci::Mode::Playing);
        QVERIFY(!barButton(bar, MediaButton::Play)->isEnabled());
        QVERIFY(barButton(bar, MediaButton::Pause)->isEnabled());
        QVERIFY(barButton(bar, MediaButton::Stop)->isEnabled());
    }

    void openWhilePlayingStartsTheNewFile()
    {
        TMediaPlayer& bar = *Form1->MediaPlayer1;
        QVERIFY(open("Button1", fixture("tone440.wav")));
        // Lets the first file get past 22050 frames. Without this wait, the low position checked
        // at the end would not show that playing began anew.
        QTRY_VERIFY(bar.Position() >= framesPerSecond / 2);
        QVERIFY(open("N2", fixture("tone440.mp3")));
        QCOMPARE(bar.FileName(), fixture("tone440.mp3"));
        QCOMPARE(bar.Mode(), mci::Mode::Playing);
        QVERIFY2(bar.Position() < framesPerSecond / 2, qPrintable(QString::number(bar.Position())));
    }

    void cancelChangesNothing_data()
    {
        QTest::addColumn<bool>("playingBefore");
        QTest::newRow("before any file") << false;
        QTest::newRow("while a file plays") << true;
    }
    void cancelChangesNothing()
    {
        QFETCH(bool, playingBefore);
        TMediaPlayer& bar = *Form1->MediaPlayer1;
        if (playingBefore)
            QVERIFY(open("Button1", fixture("tone440.wav")));
        const QString fileBefore = bar.FileName();
        const mci::Mode modeBefore = bar.Mode();
        const std::int64_t positionBefore = bar.Position();
        const int usableBefore = usableButtonCount(bar);

        // The second answer is there for a box that should not come. It would close it, so that
        // the test fails on the count instead of waiting on an open box.
        const ModalAnswer answer({cancelFileDialog, [](QWidget& unexpected) { unexpected.close(); }});
        QTest::mouseClick(Form1->Button1, Qt::LeftButton);
        QCOMPARE(answer.answeredCount(), 1);  // the dialog, and no box after it
        QCOMPARE(bar.FileName(), fileBefore);
        QCOMPARE(bar.Mode(), modeBefore);
        // A playing file moves on while the dialog is open, so the position may grow but must not
        // fall back.
        QVERIFY(bar.Position() >= positionBefore);  // not started again
        QCOMPARE(usableButtonCount(bar), usableBefore);
    }

    // The paths cover a file that isn't there, contents that can't be played and a type without a
    // device; the last row refuses a file while another is playing.
    void aFileTheDeviceRefusesGivesItsErrorBox_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("playingBefore");
        QTest::newRow("missing") << QDir::temp().filePath(QStringLiteral("нет такого файла.mp3")) << false;
        QTest::newRow("damaged MP3") << fixture("random.mp3") << false;
        QTest::newRow("empty WAV") << fixture("empty.wav") << false;
        QTest::newRow("no device for its type") << fixture("unknown.xyz") << false;
        QTest::newRow("damaged, while another plays") << fixture("text.mp3") << true;
    }
    void aFileTheDeviceRefusesGivesItsErrorBox()
    {
        QFETCH(QString, path);
        QFETCH(bool, playingBefore);
        TMediaPlayer& bar = *Form1->MediaPlayer1;
        if (playingBefore)
            QVERIFY(open("Button1", fixture("tone440.wav")));
        // Found out from a separate device beforehand, so the expected words come from the same
        // error conversion and aren't repeated here.
        const QString expectedText = errorBoxTextFor(path);
        QVERIFY(!expectedText.isEmpty());

        // Declared before the answer object, whose handlers write to these two by reference, so
        // they outlive it.
        MessageBoxSeen box;
        bool confirmed = false;
        // The handlers take the modal windows in order: first the file dialog, then the error box,
        // whose title, icon and text are stored for the checks below.
        const ModalAnswer answer({[&](QWidget& modal) { confirmed = confirmInFileDialog(modal, path); },
                                  readAndCloseMessageBox(box)});
        QTest::mouseClick(Form1->Button1, Qt::LeftButton);
        QVERIFY(confirmed);
        QVERIFY(answer.answered());
        QCOMPARE(box.title, Application->Title());
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.text, expectedText);
        QCOMPARE(bar.Mode(), mci::Mode::NotOpen);  // what played before is closed and silent
        QCOMPARE(usableButtonCount(bar), 0);
        // The bar keeps the refused path although nothing is open.
        QCOMPARE(bar.FileName(), path);
    }

    void stopWithNothingOpenSaysSo_data()
    {
        QTest::addColumn<bool>("afterAFailedOpen");
        QTest::newRow("before any file") << false;
        QTest::newRow("after a failed open") << true;
    }
    void stopWithNothingOpenSaysSo()
    {
        QFETCH(bool, afterAFailedOpen);
        if (afterAFailedOpen) {
            // The block ends this answer object's life before the next one is made, so the two
            // never wait for modal windows at the same time.
            const ModalAnswer answer({[](QWidget& modal) { confirmInFileDialog(modal, fixture("random.mp3")); },
                                      [](QWidget& box) { box.close(); }});
            QTest::mouseClick(Form1->Button1, Qt::LeftButton);
            QVERIFY(answer.answered());
        }
        MessageBoxSeen box;
        const ModalAnswer answer(readAndCloseMessageBox(box));
        // The box has to appear and be closed inside trigger(), since the next line already asks
        // whether it was answered.
        Form1->N3->trigger();
        QVERIFY(answer.answered());
        QCOMPARE(box.text, QStringLiteral("No MCI device open."));
        QCOMPARE(box.title, Application->Title());
        QCOMPARE(box.icon, QMessageBox::Critical);
    }

    void stopWhileOpenAndStoppedSaysNothing()
    {
        TMediaPlayer& bar = *Form1->MediaPlayer1;
        QVERIFY(open("Button1", fixture("tone440.wav")));
        // Covers both Stop commands below; a box from either would be closed and then reported by
        // the check on answered().
        const ModalAnswer noBox([](QWidget& unexpected) { unexpected.close(); });
        Form1->N3->trigger();
        QCOMPARE(bar.Mode(), mci::Mode::Stopped);
        // Stop also goes back to the start of the file.
        QCOMPARE(bar.Position(), 0);
        Form1->N3->trigger();  // open, and stopped already
        QCOMPARE(bar.Mode(), mci::Mode::Stopped);
        QVERIFY(!noBox.answered());
        QVERIFY(barButton(bar, MediaButton::Play)->isEnabled());
    }

    void barsPlayAfterTheEndStartsAgain()
    {
        TMediaPlayer& bar = *Form1->MediaPlayer1;
        QVERIFY(open("Button1", fixture("short.wav")));
        QTRY_COMPARE(bar.Mode(), mci::Mode::Stopped);  // played to its end
        // Unlike Stop, reaching the end leaves the position there.
        QCOMPARE(bar.Position(), bar.Length());
        // Waits, because the buttons may follow the device's change of mode a little later.
        QTRY_VERIFY(barButton(bar, MediaButton::Play)->isEnabled());
        QTest::mouseClick(barButton(bar, MediaButton::Play), Qt::LeftButton);
        QCOMPARE(bar.Mode(), mci::Mode::Playing);
        // Playing on from the end would leave the position at the full length; below half of it
        // shows a start from the beginning.
        QVERIFY(bar.Position() < bar.Length() / 2);
    }

    // Last: the first Exit ends the application.
    void exitClosesTheMainWindow_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("button") << "Button2";
        QTest::newRow("menu") << "N5";
    }
    void exitClosesTheMainWindow()
    {
        QFETCH(QString, command);
        // Exit is given while a file plays, so closing the window with a busy device is part of
        // the case.
        QVERIFY(open("Button1", fixture("tone440.wav")));
        run(command);
        QVERIFY(!Form1->isVisible());
        QVERIFY(Application->Terminated());
    }

private:
    // Runs a command: the button's click or the menu item's choice.
    void run(const QString& command)
    {
        // Menu items are actions, not buttons, so this search returns null for them and the other
        // branch runs. The name must belong to one or the other, as the action is used unchecked.
        if (auto* button = Form1->findChild<QAbstractButton*>(command))
            QTest::mouseClick(button, Qt::LeftButton);
        else
            Form1->findChild<QAction*>(command)->trigger();
    }

    // The Open command with `path` confirmed in its dialog; false if the dialog was not answered so.
    bool open(const QString& command, const QString& path)
    {
        bool confirmed = false;
        // The answers must be waiting before run(), which returns only when the command's modal
        // windows are done. The second one closes an error box, should the file be refused.
        const ModalAnswer answer({[&](QWidget& modal) { confirmed = confirmInFileDialog(modal, path); },
                                  [](QWidget& unexpected) { unexpected.close(); }});
        run(command);
        // A refused file gives a count of 2, dialog and box, and so false even though the path was
        // confirmed.
        return confirmed && answer.answeredCount() == 1;
    }

    // Receives the sound that the backend writes, and is removed with its contents when the test
    // object is destroyed.
    QTemporaryDir output_;
};

// Supplies main() with a QApplication. The include after it is needed because a Q_OBJECT class
// defined in a .cpp file has its generated code compiled in that same file.
QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
