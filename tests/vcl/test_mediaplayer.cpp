// The media bar over a real device playing into files: which buttons it offers in each mode,
// what its buttons and the program's calls do to the device, its errors, keyboard, accessibility and glyphs.
#include "mci/Device.h"
#include "mci/DeviceError.h"
#include "mci/ErrorText.h"
#include "mci/FileOutput.h"
#include "vcl/EMCIDeviceError.h"
#include "vcl/MediaBarButton.h"
#include "vcl/MediaButton.h"
#include "vcl/MediaGlyphs.h"
#include "vcl/TMediaPlayer.h"
#include "ModalAnswer.h"

#include <QAccessible>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

using namespace std::chrono_literals;
using vcl::MediaButton;

namespace {

// The folder comes from the build as a string literal, joined to the slash at compile time.
// Whether the file exists is not checked, which the cases with a missing file rely on.
QString fixture(const char* name) { return QStringLiteral(TEMBROLO_FIXTURES "/") + QLatin1String(name); }

// The table is indexed by the enum's value, so its order has to follow MediaButton. The names
// serve as row names, in the expected strings and as input to buttonNamed.
const char* englishName(MediaButton button)
{
    static const char* const names[] = {"Play", "Pause", "Stop", "Next", "Prev", "Step", "Back", "Record", "Eject"};
    return names[static_cast<int>(button)];
}

// The reverse of englishName, for tables that name buttons in text. A misspelt name ends the test
// program at once, as qFatal does not return.
MediaButton buttonNamed(const QString& name)
{
    for (const auto button : vcl::allMediaButtons)
        if (name == QLatin1String(englishName(button)))
            return button;
    qFatal("no button named %s", qPrintable(name));
}

// The devices made while one lives play into files of the test's own; Fast plays 200 times real time.
enum class Pace { Fast, RealTime };

// Redirects the outputs of mci devices for as long as it lives. Cases declare it before their bar,
// so the bar is destroyed first and has stopped writing when the temporary folder is removed.
class DiskOutput {
public:
    explicit DiskOutput(Pace pace)
        : files_(std::make_shared<mci::FileBackend>(dir_.path().toStdString(), paceOf(pace)))
    {
        // The factory hands out the same backend at each call and shares its ownership. That is
        // why setPace and openInto also affect a device that already exists.
        mci::Device::useOutputs([files = files_] { return files; });
    }
    // Takes the factory away again, so that it does not carry over into the next case.
    ~DiskOutput() { mci::Device::useOutputs(nullptr); }
    // For the outputs opened from now on, that is at every start from Stopped.
    void setPace(Pace pace) { files_->setPace(paceOf(pace)); }
    // Given a folder that does not exist, this makes the opening of an output fail while the sound
    // file itself stays readable; openHere undoes it.
    void openInto(const QString& folder) { files_->setFolder(folder.toStdString()); }
    void openHere() { files_->setFolder(dir_.path().toStdString()); }
    // The file of the last output opened.
    QString path() const
    {
        const auto files = files_->files();
        // Empty until a device has started playing for the first time.
        return files.empty() ? QString() : QString::fromStdString(files.back());
    }

private:
    static mci::FileBackend::Pace paceOf(Pace pace) { return {.timesRealTime = pace == Pace::Fast ? 200 : 1}; }

    // Has to stand before files_: members are initialised in the order of declaration, and the
    // backend is built from this folder's path.
    QTemporaryDir dir_;
    std::shared_ptr<mci::FileBackend> files_;
};

// A bar shown at its size in the main window.
struct ShownBar {
    // The bar has no parent, so it is a window of its own. The width matters to
    // buttonsShareTheWidth, which divides these 253 pixels among the buttons.
    ShownBar()
    {
        bar.setGeometry(40, 48, 253, 30);
        bar.show();
    }
    TMediaPlayer bar;
};

// Finds the button by the value it stands for, not by its position. The callers use the result
// unchecked, so the bar must have a button for each value in allMediaButtons.
vcl::MediaBarButton* buttonOf(TMediaPlayer& bar, MediaButton button)
{
    for (auto* child : bar.findChildren<vcl::MediaBarButton*>())
        if (child->button() == button)
            return child;
    return nullptr;
}

// The usable buttons, left to right, as "Play Next …".
QString usableButtons(TMediaPlayer& bar)
{
    // Reads the state of the real widgets, which may lag behind the device until the event loop
    // has run. The order is that of allMediaButtons, and the expected strings have to keep to it.
    QStringList usable;
    for (const auto button : vcl::allMediaButtons)
        if (buttonOf(bar, button)->isEnabled())
            usable << QLatin1String(englishName(button));
    return usable.join(u' ');
}

// Asks the rule alone, with no bar or device, and gives the same format as the overload for a bar.
QString usableButtons(mci::Mode mode, const mci::Capabilities& capabilities)
{
    QStringList usable;
    for (const auto button : vcl::allMediaButtons)
        if (vcl::isUsable(button, mode, capabilities))
            usable << QLatin1String(englishName(button));
    return usable.join(u' ');
}

// The event goes straight to the button's centre, even when it is disabled; Qt then drops it,
// which is what greyedButtonsIgnoreClicks relies on.
void click(TMediaPlayer& bar, MediaButton button)
{
    QTest::mouseClick(buttonOf(bar, button), Qt::LeftButton);
}

// An error raised by Open leaves through here and fails the case. Cases that expect an error set
// the name and call Open themselves.
void open(TMediaPlayer& bar, const QString& path)
{
    bar.setFileName(path);
    bar.Open();
}

// Waits without running the event loop, so that nothing the device posts to the bar is delivered meanwhile.
bool deviceFinishes(const TMediaPlayer& bar)
{
    // A limit, so that a device that fails to finish fails the test instead of hanging it.
    const QDeadlineTimer deadline(20s);
    // Mode reports the device's state directly, so it turns to Stopped even though the bar's
    // buttons have not been told yet.
    while (bar.Mode() != mci::Mode::Stopped) {
        if (deadline.hasExpired())
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Opens the path on a bare device to learn its error text, so that the bar can be compared with it
// without the wording being repeated here. An empty result means that the file opened.
QString openErrorOfTheDevice(const QString& path)
{
    mci::Device device;
    try {
        device.open(QFile::encodeName(path).toStdString());
    } catch (const mci::DeviceError& error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

// Runs the operation and returns the text of the EMCIDeviceError it raises, or an empty string if
// it raises nothing. Exceptions of other types pass through and fail the case.
QString raisedText(const std::function<void()>& operation)
{
    try {
        operation();
    } catch (const EMCIDeviceError& error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

// One fixed format without premultiplied alpha, so that colours can be read as drawn and two
// images compared pixel by pixel.
QImage imageOf(const QPixmap& pixmap) { return pixmap.toImage().convertToFormat(QImage::Format_ARGB32); }

// The ways of reaching a state that buttonsFollowTheDevice plays through; its switch holds the
// calls for each.
enum class Scenario {
    NothingOpen,
    Opened,
    OpenedMp3,
    PlayingAfterPlay,
    PlayingAfterTheBarsPlay,
    Paused,
    ResumedByPause,
    StoppedByStop,
    StoppedByTheBarsStop,
    FailedOpenAfterAGoodOne,
    PlayedToTheEnd,
};

}  // namespace

// Lets the data tables store the type in a QVariant. The macro specialises a Qt template, so it
// has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Scenario)
Q_DECLARE_METATYPE(std::shared_ptr<std::exception>)

class MediaPlayerTest : public QObject {
    Q_OBJECT

private slots:
    // Which buttons are usable
    void usabilityRule_data();
    void usabilityRule();
    void buttonsFollowTheDevice_data();
    void buttonsFollowTheDevice();
    void completionArrivesOnTheUiThread();
    void aBarDestroyedWithACompletionQueuedIsLeftAlone();
    void greyedButtonsIgnoreClicks_data();
    void greyedButtonsIgnoreClicks();

    // Open, Play, Stop and their errors
    void callsWithNothingOpenRaise_data();
    void callsWithNothingOpenRaise();
    void failedOpenRaisesTheDevicesText_data();
    void failedOpenRaisesTheDevicesText();
    void errorTextsFromTheDevice_data();
    void errorTextsFromTheDevice();
    void openTakesAPathWithCyrillicLetters();
    void openClosesWhatWasPlaying();
    void aFileThatCannotSeekGreysTheSeekingButtons();
    void playbackThatCannotStartIsRecordedAndShown();
    void aFileThatBreaksOffWhilePlayingIsShownAsAtItsEnd();
    void destroyingTheBarSilencesIt();

    // What the bar's buttons do
    void playAtTheEndStartsFromTheBeginning_data();
    void playAtTheEndStartsFromTheBeginning();
    void pauseTogglesAndKeepsThePosition();
    void movesByTheBarsButtons_data();
    void movesByTheBarsButtons();

    // Layout, keyboard, accessibility
    void buttonsShareTheWidth();
    void oneTabStopArrowsMoveSpacePresses();
    void buttonsHaveRussianAccessibleNames_data();
    void buttonsHaveRussianAccessibleNames();
    void screenReadersFollowTheMark();

    // Glyphs
    void glyphsRenderAtTheDeviceResolution_data();
    void glyphsRenderAtTheDeviceResolution();
    void straightEdgesStaySharp_data();
    void straightEdgesStaySharp();
    void greyedFormDiffersFromColoured_data();
    void greyedFormDiffersFromColoured();
    void everyButtonHasItsOwnGlyph();
    void theBarPaintsGreyedGlyphsUntilOpen();
};

// The rule on its own: the mode decides first, then what the device can do.
void MediaPlayerTest::usabilityRule_data()
{
    QTest::addColumn<mci::Mode>("mode");
    QTest::addColumn<bool>("canSeek");
    QTest::addColumn<bool>("canRecordAndEject");
    QTest::addColumn<QString>("usable");

    // Both flags are set here to show that the mode alone greys everything.
    QTest::newRow("not open") << mci::Mode::NotOpen << true << true << "";
    QTest::newRow("stopped") << mci::Mode::Stopped << true << false << "Play Next Prev Step Back";
    QTest::newRow("playing") << mci::Mode::Playing << true << false << "Pause Stop Next Prev Step Back";
    // Play and Pause are both usable, since either one resumes; pauseTogglesAndKeepsThePosition
    // tries both.
    QTest::newRow("paused") << mci::Mode::Paused << true << false << "Play Pause Stop Next Prev Step Back";
    // Without seeking, the four buttons that move the position drop out: Next, Prev, Step and
    // Back.
    QTest::newRow("stopped, cannot seek") << mci::Mode::Stopped << false << false << "Play";
    QTest::newRow("playing, cannot seek") << mci::Mode::Playing << false << false << "Pause Stop";
    QTest::newRow("stopped, records and ejects") << mci::Mode::Stopped << true << true
                                                 << "Play Next Prev Step Back Record Eject";
}

void MediaPlayerTest::usabilityRule()
{
    QFETCH(mci::Mode, mode);
    QFETCH(bool, canSeek);
    QFETCH(bool, canRecordAndEject);
    QFETCH(QString, usable);

    // Playing and pausing are possible in all rows; only seeking, recording and ejecting vary.
    const mci::Capabilities capabilities{.canPlay = true, .canPause = true, .canSeek = canSeek,
                                         .canRecord = canRecordAndEject, .canEject = canRecordAndEject};
    QCOMPARE(usableButtons(mode, capabilities), usable);
}

void MediaPlayerTest::buttonsFollowTheDevice_data()
{
    QTest::addColumn<Scenario>("scenario");
    QTest::addColumn<mci::Mode>("mode");
    QTest::addColumn<QString>("usable");

    const QString stopped = "Play Next Prev Step Back";
    const QString playing = "Pause Stop Next Prev Step Back";
    QTest::newRow("nothing open") << Scenario::NothingOpen << mci::Mode::NotOpen << "";
    QTest::newRow("opened") << Scenario::Opened << mci::Mode::Stopped << stopped;
    QTest::newRow("opened, MP3") << Scenario::OpenedMp3 << mci::Mode::Stopped << stopped;
    QTest::newRow("playing after Play") << Scenario::PlayingAfterPlay << mci::Mode::Playing << playing;
    QTest::newRow("playing after the bar's Play") << Scenario::PlayingAfterTheBarsPlay << mci::Mode::Playing << playing;
    QTest::newRow("paused") << Scenario::Paused << mci::Mode::Paused << "Play Pause Stop Next Prev Step Back";
    QTest::newRow("resumed by Pause") << Scenario::ResumedByPause << mci::Mode::Playing << playing;
    QTest::newRow("stopped by Stop") << Scenario::StoppedByStop << mci::Mode::Stopped << stopped;
    QTest::newRow("stopped by the bar's Stop") << Scenario::StoppedByTheBarsStop << mci::Mode::Stopped << stopped;
    QTest::newRow("failed open after a good one") << Scenario::FailedOpenAfterAGoodOne << mci::Mode::NotOpen << "";
    QTest::newRow("played to the end") << Scenario::PlayedToTheEnd << mci::Mode::Stopped << stopped;
}

// Brings a real device into the scenario's state, then compares the device's mode and the bar's
// buttons with the row. The two are read from different places, so a bar that was not refreshed
// shows up.
void MediaPlayerTest::buttonsFollowTheDevice()
{
    QFETCH(Scenario, scenario);
    QFETCH(mci::Mode, mode);
    QFETCH(QString, usable);

    // Fast only where the end has to be reached. In real time the tone is still playing when the
    // other scenarios are checked.
    DiskOutput output(scenario == Scenario::PlayedToTheEnd ? Pace::Fast : Pace::RealTime);
    ShownBar shown;
    TMediaPlayer& bar = shown.bar;
    if (scenario != Scenario::NothingOpen)
        open(bar, fixture(scenario == Scenario::PlayedToTheEnd ? "short.wav"
                          : scenario == Scenario::OpenedMp3    ? "tone440.mp3"
                                                               : "tone440.wav"));

    switch (scenario) {
    case Scenario::NothingOpen:
    case Scenario::Opened:
    case Scenario::OpenedMp3: break;
    case Scenario::PlayingAfterPlay: bar.Play(); break;
    case Scenario::PlayingAfterTheBarsPlay: click(bar, MediaButton::Play); break;
    case Scenario::Paused:
        bar.Play();
        click(bar, MediaButton::Pause);
        break;
    case Scenario::ResumedByPause:
        bar.Play();
        // The first click pauses, the second resumes.
        click(bar, MediaButton::Pause);
        click(bar, MediaButton::Pause);
        break;
    case Scenario::StoppedByStop:
        bar.Play();
        bar.Stop();
        break;
    case Scenario::StoppedByTheBarsStop:
        bar.Play();
        click(bar, MediaButton::Stop);
        break;
    case Scenario::FailedOpenAfterAGoodOne:
        // A good file is already open at this point. The failed Open must leave nothing open, not
        // the earlier file.
        bar.setFileName(fixture("missing.wav"));
        QVERIFY_THROWS_EXCEPTION(EMCIDeviceError, bar.Open());
        break;
    case Scenario::PlayedToTheEnd:
        bar.Play();
        // Waits for the buttons rather than for the mode: the device stops first, and the buttons
        // follow once the event loop delivers the news.
        QTRY_COMPARE_WITH_TIMEOUT(usableButtons(bar), usable, 20000);
        break;
    }
    QCOMPARE(bar.Mode(), mode);
    QCOMPARE(usableButtons(bar), usable);
}

// The device notices the end on its own thread, but widgets may be touched only on the UI thread.
// The case separates the two moments by holding back the event loop.
void MediaPlayerTest::completionArrivesOnTheUiThread()
{
    DiskOutput output(Pace::Fast);
    ShownBar shown;
    TMediaPlayer& bar = shown.bar;
    open(bar, fixture("short.wav"));
    bar.Play();

    QVERIFY(deviceFinishes(bar));
    std::this_thread::sleep_for(50ms);  // time for the device's thread to have reported the end
    // The device has stopped, yet the buttons still show playing: the news is waiting in the event
    // queue. Had the device's thread changed the buttons itself, they would have changed by now.
    QCOMPARE(usableButtons(bar), QString("Pause Stop Next Prev Step Back"));

    // QTRY_COMPARE runs the event loop while it waits, which is what lets the queued news arrive.
    QTRY_COMPARE(usableButtons(bar), QString("Play Next Prev Step Back"));
    QCOMPARE(bar.Position(), bar.Length());
}

// The end of playback may be queued for a bar that is destroyed before the event loop runs again;
// that call must then be dropped.
void MediaPlayerTest::aBarDestroyedWithACompletionQueuedIsLeftAlone()
{
    DiskOutput output(Pace::Fast);
    auto bar = std::make_unique<TMediaPlayer>();
    open(*bar, fixture("short.wav"));
    bar->Play();
    QVERIFY(deviceFinishes(*bar));
    std::this_thread::sleep_for(50ms);
    // Makes sure that the case tests what it is meant to: with the news already delivered,
    // destroying the bar would prove nothing.
    QVERIFY2(buttonOf(*bar, MediaButton::Stop)->isEnabled(), "the end of playback is still queued");

    bar.reset();
    QCoreApplication::processEvents();  // would run the queued call on the destroyed bar

    // A second bar opened afterwards shows that playback still works and that it does not receive
    // the first one's news.
    TMediaPlayer next;
    open(next, fixture("short.wav"));
    QCOMPARE(usableButtons(next), QString("Play Next Prev Step Back"));
}

void MediaPlayerTest::greyedButtonsIgnoreClicks_data()
{
    QTest::addColumn<bool>("opened");
    QTest::addColumn<QString>("greyed");

    QTest::newRow("nothing open, Play") << false << "Play";
    QTest::newRow("nothing open, Next") << false << "Next";
    QTest::newRow("stopped, Pause") << true << "Pause";
    QTest::newRow("stopped, Stop") << true << "Stop";
    QTest::newRow("stopped, Record") << true << "Record";
    QTest::newRow("stopped, Eject") << true << "Eject";
}

// Compares mode, position and buttons before and after the click; a button that acted in spite of
// being greyed would change at least one of them.
void MediaPlayerTest::greyedButtonsIgnoreClicks()
{
    QFETCH(bool, opened);
    QFETCH(QString, greyed);

    DiskOutput output(Pace::Fast);
    ShownBar shown;
    TMediaPlayer& bar = shown.bar;
    if (opened) {
        open(bar, fixture("tone440.wav"));
        click(bar, MediaButton::Step);  // off the start, where Stop would take it back
    }
    const auto mode = bar.Mode();
    const auto position = bar.Position();
    const auto usable = usableButtons(bar);
    // The row must name a button that is greyed in this state, or the click would be a legitimate
    // one.
    QVERIFY(!buttonOf(bar, buttonNamed(greyed))->isEnabled());

    click(bar, buttonNamed(greyed));

    QCOMPARE(bar.Mode(), mode);
    QCOMPARE(bar.Position(), position);
    QCOMPARE(usableButtons(bar), usable);
}

void MediaPlayerTest::callsWithNothingOpenRaise_data()
{
    QTest::addColumn<bool>("afterAFailedOpen");
    QTest::addColumn<bool>("play");

    QTest::newRow("Play, never opened") << false << true;
    QTest::newRow("Stop, never opened") << false << false;
    QTest::newRow("Play after a failed open") << true << true;
    QTest::newRow("Stop after a failed open") << true << false;
}

// A failed Open has to leave the bar as if nothing had been opened: both states give the same
// error text and the same mode.
void MediaPlayerTest::callsWithNothingOpenRaise()
{
    QFETCH(bool, afterAFailedOpen);
    QFETCH(bool, play);

    DiskOutput output(Pace::Fast);
    TMediaPlayer bar;
    if (afterAFailedOpen) {
        bar.setFileName(fixture("missing.mp3"));
        QVERIFY_THROWS_EXCEPTION(EMCIDeviceError, bar.Open());
    }
    // raisedText returns an empty string when nothing is raised, so a call that passes silently
    // fails the comparison too.
    QCOMPARE(raisedText([&] { play ? bar.Play() : bar.Stop(); }), QString("No MCI device open"));
    QCOMPARE(bar.Mode(), mci::Mode::NotOpen);
}

void MediaPlayerTest::failedOpenRaisesTheDevicesText_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("playingBefore");

    QTest::newRow("no file chosen") << "" << false;
    QTest::newRow("missing") << "missing.wav" << false;
    QTest::newRow("missing, while another plays") << "missing.wav" << true;
    QTest::newRow("unsupported type") << "notes.txt" << false;
    QTest::newRow("damaged, while another plays") << "damaged.mp3" << true;
}

// The bar must pass on the device's own text, leave nothing open even if something was playing,
// and keep the name it failed with.
void MediaPlayerTest::failedOpenRaisesTheDevicesText()
{
    QFETCH(QString, fileName);
    QFETCH(bool, playingBefore);

    QTemporaryDir dir;
    // The same meaningless bytes under two names: one file is turned down for its type, the other
    // for its content. missing.wav is left out, so that row finds no file.
    for (const char* name : {"notes.txt", "damaged.mp3"}) {
        QFile file(dir.filePath(QLatin1String(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    }
    // An empty name has to stay empty: filePath would turn it into the path of the folder, which
    // is a different error.
    const QString path = fileName.isEmpty() ? QString() : dir.filePath(fileName);
    const QString deviceText = openErrorOfTheDevice(path);
    QVERIFY(!deviceText.isEmpty());

    // In real time the tone is still playing when the failing Open comes.
    DiskOutput output(Pace::RealTime);
    ShownBar shown;
    TMediaPlayer& bar = shown.bar;
    if (playingBefore) {
        open(bar, fixture("tone440.wav"));
        bar.Play();
    }
    bar.setFileName(path);

    QCOMPARE(raisedText([&] { bar.Open(); }), deviceText);
    QCOMPARE(bar.Mode(), mci::Mode::NotOpen);
    QCOMPARE(usableButtons(bar), QString());
    // The name stays set after the failure, so the program can still tell which file was meant.
    QCOMPARE(bar.FileName(), path);
}

// The failures are held by pointer to the base class, so that a row keeps its real type; a copy as
// std::exception would lose both type and text.
void MediaPlayerTest::errorTextsFromTheDevice_data()
{
    QTest::addColumn<std::shared_ptr<std::exception>>("failure");
    QTest::addColumn<QString>("text");

    QTest::newRow("device text") << std::shared_ptr<std::exception>(
        std::make_shared<mci::DeviceError>("Файл «a.wav» не найден"))
                                 << "Файл «a.wav» не найден";
    // An empty text from the device is replaced by the general one, so that a message box is not
    // left blank.
    QTest::newRow("device without a text") << std::shared_ptr<std::exception>(std::make_shared<mci::DeviceError>(""))
                                           << "Unknown error code";
    // The text of a foreign exception is dropped: "boom" must not reach the user.
    QTest::newRow("not the device's") << std::shared_ptr<std::exception>(std::make_shared<std::runtime_error>("boom"))
                                      << "Unknown error code";
}

// fromDevice receives a std::exception reference and has to tell from the object's real type
// whether its text may be used.
void MediaPlayerTest::errorTextsFromTheDevice()
{
    QFETCH(std::shared_ptr<std::exception>, failure);
    QFETCH(QString, text);
    QCOMPARE(QString::fromUtf8(EMCIDeviceError::fromDevice(*failure).what()), text);
}

// The path has Cyrillic letters and a space, and has to survive the conversion from QString to the
// bytes the device opens.
void MediaPlayerTest::openTakesAPathWithCyrillicLetters()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Мелодия ёлки.wav"));
    QVERIFY(QFile::copy(fixture("tone440.wav"), path));

    DiskOutput output(Pace::Fast);
    TMediaPlayer bar;
    open(bar, path);
    QCOMPARE(bar.Mode(), mci::Mode::Stopped);

    // Equal lengths show that the sound itself was read under the new name, not merely that some
    // file opened.
    TMediaPlayer original;
    open(original, fixture("tone440.wav"));
    QCOMPARE(bar.Length(), original.Length());
}

void MediaPlayerTest::aFileThatCannotSeekGreysTheSeekingButtons()
{
    DiskOutput output(Pace::RealTime);
    ShownBar shown;
    TMediaPlayer& bar = shown.bar;
    open(bar, fixture("gsm-mono-8000.wav"));  // libsndfile reads GSM 6.10 only from the start
    QCOMPARE(usableButtons(bar), QString("Play"));
    click(bar, MediaButton::Play);
    QCOMPARE(usableButtons(bar), QString("Pause Stop"));
    // Stop goes back to the start even here, and without recording an error, although the file
    // cannot be moved in by the buttons.
    click(bar, MediaButton::Stop);
    QCOMPARE(bar.Position(), std::int64_t{0});
    QCOMPARE(bar.ErrorMessage(), QString());
}

// A successful Open while another file plays must end that playback and start clean with the new
// file: stopped, at position 0.
void MediaPlayerTest::openClosesWhatWasPlaying()
{
    DiskOutput output(Pace::RealTime);
    ShownBar shown;
    TMediaPlayer& bar = shown.bar;
    open(bar, fixture("tone440.wav"));
    // Kept in order to tell the files apart afterwards: short.wav is the shorter one, so a smaller
    // length proves that the new file is in use.
    const auto toneLength = bar.Length();
    bar.Play();

    open(bar, fixture("short.wav"));

    QCOMPARE(bar.Mode(), mci::Mode::Stopped);
    QCOMPARE(bar.Position(), std::int64_t{0});
    QVERIFY(bar.Length() < toneLength);
    QCOMPARE(usableButtons(bar), QString("Play Next Prev Step Back"));
}

void MediaPlayerTest::playbackThatCannotStartIsRecordedAndShown()
{
    DiskOutput output(Pace::Fast);
    ShownBar shown;
    TMediaPlayer& bar = shown.bar;
    // This succeeds because opening a file does not open an output yet.
    open(bar, fixture("short.wav"));
    // The output is opened anew at each start: make that fail.
    output.openInto(QStringLiteral("/nonexistent-folder"));

    // Play returns at once; the device finds afterwards that no output opens within the grace it gives the
    // sound server, and the user is told why: by Play, by the bar's own Play alike.
    const int boxWithinMs = int(std::chrono::milliseconds(mci::soundServerGrace + std::chrono::seconds(5)).count());
    // The second round runs on the same bar, which also shows that a failed start leaves the file
    // open and ready to be played again.
    for (const bool byTheBar : {false, true}) {
        MessageBoxSeen box;
        // Has to be in place before playback starts, because the box is modal and would otherwise
        // stay open with nobody to close it.
        const ModalAnswer answer(readAndCloseMessageBox(box));
        if (byTheBar)
            click(bar, MediaButton::Play);
        else
            bar.Play();
        QTRY_VERIFY_WITH_TIMEOUT(answer.answered(), boxWithinMs);
        QVERIFY2(box.text.startsWith(QStringLiteral("Нет вывода звука: ")), qPrintable(box.text));
        // The message recorded in the bar and the one shown to the user are the same; the box may
        // add more after it.
        QVERIFY(box.text.startsWith(bar.ErrorMessage()));
        QCOMPARE(bar.Mode(), mci::Mode::Stopped);
        QCOMPARE(usableButtons(bar), QString("Play Next Prev Step Back"));
    }

    // With the folder back, the next start succeeds and clears the recorded error.
    output.openHere();
    click(bar, MediaButton::Play);
    QCOMPARE(bar.ErrorMessage(), QString());
    // Not compared with Playing: at 200 times real time the short file may already have ended.
    QCOMPARE_NE(bar.Mode(), mci::Mode::NotOpen);
}

void MediaPlayerTest::aFileThatBreaksOffWhilePlayingIsShownAsAtItsEnd()
{
    QTemporaryDir dir;
    // A copy, because the case cuts the file short while it plays and the fixture has to stay
    // whole.
    const auto path = dir.filePath("tone6.wav");
    QVERIFY(QFile::copy(fixture("tone6.wav"), path));
    // Real time leaves most of the file unread when it is cut, so the device is bound to run into
    // the missing part.
    DiskOutput output(Pace::RealTime);
    ShownBar shown;
    TMediaPlayer& bar = shown.bar;
    open(bar, path);
    MessageBoxSeen box;
    const ModalAnswer answer(readAndCloseMessageBox(box));
    bar.Play();
    QVERIFY(QFile::resize(path, 0));
    QTRY_VERIFY_WITH_TIMEOUT(answer.answered(), 10000);
    const auto text = QString::fromStdString(mci::ErrorText::changedWhilePlaying(path.toStdString()));
    // The box may add something after the device's text, so only its beginning is compared; the
    // recorded message must match exactly.
    QVERIFY2(box.text.startsWith(text), qPrintable(box.text));
    QCOMPARE(bar.ErrorMessage(), text);
    // A broken file is treated as a finished one: stopped, with the position at the full length,
    // so the bar offers the same buttons as after a normal end.
    QCOMPARE(bar.Mode(), mci::Mode::Stopped);
    QCOMPARE(bar.Position(), bar.Length());
    QCOMPARE(usableButtons(bar), QString("Play Next Prev Step Back"));
}

// The output file shows whether sound is still being written, so its size must stop growing once
// the bar is gone.
void MediaPlayerTest::destroyingTheBarSilencesIt()
{
    DiskOutput output(Pace::RealTime);
    auto bar = std::make_unique<TMediaPlayer>();
    open(*bar, fixture("tone440.wav"));
    bar->Play();
    // Waits until something has been written. Otherwise the size could stay at 0 for the whole
    // case and the last comparison would mean nothing.
    QTRY_VERIFY(QFileInfo(output.path()).size() > 0);

    bar.reset();

    const auto written = QFileInfo(output.path()).size();
    std::this_thread::sleep_for(300ms);  // thirty of its ticks
    QCOMPARE(QFileInfo(output.path()).size(), written);
}

// Two ways of arriving at the end, crossed with two ways of pressing Play, since the program's
// call and the bar's button must behave alike.
void MediaPlayerTest::playAtTheEndStartsFromTheBeginning_data()
{
    QTest::addColumn<bool>("playedToTheEnd");
    QTest::addColumn<bool>("byTheBar");

    QTest::newRow("played to the end, the bar's Play") << true << true;
    QTest::newRow("played to the end, Play") << true << false;
    QTest::newRow("moved to the end, the bar's Play") << false << true;
    QTest::newRow("moved to the end, Play") << false << false;
}

void MediaPlayerTest::playAtTheEndStartsFromTheBeginning()
{
    QFETCH(bool, playedToTheEnd);
    QFETCH(bool, byTheBar);

    DiskOutput output(Pace::Fast);
    ShownBar shown;
    TMediaPlayer& bar = shown.bar;
    open(bar, fixture("tone440.wav"));
    if (playedToTheEnd) {
        bar.Play();
        // Waiting for the buttons ensures that the bar has received the end of playback, not just
        // that the device has reached it.
        QTRY_COMPARE_WITH_TIMEOUT(usableButtons(bar), QString("Play Next Prev Step Back"), 20000);
    } else {
        click(bar, MediaButton::Next);
    }
    QCOMPARE(bar.Position(), bar.Length());

    output.setPace(Pace::RealTime);  // still near the start when looked at
    if (byTheBar)
        click(bar, MediaButton::Play);
    else
        bar.Play();

    QCOMPARE(bar.Mode(), mci::Mode::Playing);
    // Half the length is a generous margin for a slow machine, yet a start from anywhere near the
    // end would still fail.
    QVERIFY2(bar.Position() < bar.Length() / 2, qPrintable(QString::number(bar.Position())));
}

void MediaPlayerTest::pauseTogglesAndKeepsThePosition()
{
    DiskOutput output(Pace::RealTime);
    ShownBar shown;
    TMediaPlayer& bar = shown.bar;
    open(bar, fixture("tone440.wav"));
    // Moves off the start first, so that a pause or resume that fell back to 0 would be noticed.
    click(bar, MediaButton::Step);
    const auto start = bar.Position();
    bar.Play();

    click(bar, MediaButton::Pause);
    QCOMPARE(bar.Mode(), mci::Mode::Paused);
    const auto paused = bar.Position();
    QVERIFY(paused >= start);

    click(bar, MediaButton::Pause);
    QCOMPARE(bar.Mode(), mci::Mode::Playing);
    // Not strictly greater: the device may not have played anything more yet when it is asked.
    QVERIFY(bar.Position() >= paused);

    click(bar, MediaButton::Pause);
    QCOMPARE(bar.Mode(), mci::Mode::Paused);
    click(bar, MediaButton::Play);  // Play resumes as well
    QCOMPARE(bar.Mode(), mci::Mode::Playing);
    QVERIFY(bar.Position() >= paused);
}

// Step and Back move by a tenth of the length and stop at either end; Next goes to the end and
// Prev to the start. "Next Back" therefore gives 10 - 1 = 9 tenths, and "Next Step" stays at 10.
void MediaPlayerTest::movesByTheBarsButtons_data()
{
    QTest::addColumn<QString>("presses");
    QTest::addColumn<int>("tenths");  // of the length, where the position ends

    QTest::newRow("Step") << "Step" << 1;
    QTest::newRow("Step Step") << "Step Step" << 2;
    QTest::newRow("Step Step Back") << "Step Step Back" << 1;
    QTest::newRow("Back at the start") << "Back" << 0;
    QTest::newRow("Next") << "Next" << 10;
    QTest::newRow("Next Back") << "Next Back" << 9;
    QTest::newRow("Step at the end") << "Next Step" << 10;
    QTest::newRow("Prev") << "Step Step Step Prev" << 0;
    QTest::newRow("Next Prev") << "Next Prev" << 0;
}

void MediaPlayerTest::movesByTheBarsButtons()
{
    QFETCH(QString, presses);
    QFETCH(int, tenths);

    DiskOutput output(Pace::Fast);
    ShownBar shown;
    TMediaPlayer& bar = shown.bar;
    open(bar, fixture("tone440.wav"));
    // A length that is not a multiple of ten would make the division below lose a remainder and
    // the expected position wrong.
    QCOMPARE(bar.Length() % 10, 0);  // so that tenths are exact

    for (const auto& name : presses.split(u' '))
        click(bar, buttonNamed(name));

    QCOMPARE(bar.Position(), bar.Length() / 10 * tenths);
    // Moving does not start playback.
    QCOMPARE(bar.Mode(), mci::Mode::Stopped);
}

// Nine buttons share 253 pixels: 9 * 28 = 252 leaves one over, so one button is 29 wide and the
// other eight are 28. They have to follow one another without a gap or an overlap.
void MediaPlayerTest::buttonsShareTheWidth()
{
    ShownBar shown;
    TMediaPlayer& bar = shown.bar;
    QCOMPARE(bar.sizeHint(), QSize(253, 30));

    int left = 0;
    for (const auto button : vcl::allMediaButtons) {
        const QRect geometry = buttonOf(bar, button)->geometry();
        QCOMPARE(geometry.left(), left);
        QCOMPARE(geometry.top(), 0);
        QCOMPARE(geometry.height(), 30);
        QVERIFY2(geometry.width() == 28 || geometry.width() == 29, englishName(button));
        // QRect's right is the last column inside the rectangle, so the next button begins one
        // further on.
        left = geometry.right() + 1;
    }
    // The last button ends exactly at the bar's edge, so the extra pixel was given to a button and
    // not left blank.
    QCOMPARE(left, 253);
}

// The bar is one stop for Tab. Inside it a mark moves with the arrow keys while the bar itself
// keeps the focus, and the line edits on both sides show where Tab enters and leaves.
void MediaPlayerTest::oneTabStopArrowsMoveSpacePresses()
{
    DiskOutput output(Pace::RealTime);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* before = new QLineEdit(&window);
    auto* bar = new TMediaPlayer(&window);
    auto* after = new QLineEdit(&window);
    layout->addWidget(before);
    layout->addWidget(bar);
    layout->addWidget(after);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    before->setFocus();

    // Lists the marked buttons together, so that two marks at once, or none, would fail the
    // comparison as well.
    const auto markedButtons = [bar] {
        QStringList marked;
        for (const auto button : vcl::allMediaButtons)
            if (buttonOf(*bar, button)->hasFocusMark())
                marked << QLatin1String(englishName(button));
        return marked.join(u' ');
    };

    QTest::keyClick(before, Qt::Key_Tab);
    QVERIFY(bar->hasFocus());
    QCOMPARE(markedButtons(), QString("Play"));

    QTest::keyClick(bar, Qt::Key_Right);
    QCOMPARE(markedButtons(), QString("Pause"));
    // From Pause one press reaches Play and the other two change nothing: the mark does not wrap
    // round.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(bar, Qt::Key_Left);
    QCOMPARE(markedButtons(), QString("Play"));
    // Twelve presses are more than the eight needed from Play, so the mark has to stop at the last
    // button.
    for (int i = 0; i < 12; ++i)
        QTest::keyClick(bar, Qt::Key_Right);
    QCOMPARE(markedButtons(), QString("Eject"));
    // Exactly eight steps back from Eject to Play, with nothing open: greyed buttons are not
    // skipped.
    for (int i = 0; i < 8; ++i)
        QTest::keyClick(bar, Qt::Key_Left);
    QCOMPARE(markedButtons(), QString("Play"));

    QTest::keyClick(bar, Qt::Key_Space);  // greyed: nothing is open
    QCOMPARE(bar->Mode(), mci::Mode::NotOpen);

    // Opening a file leaves the mark where it was, on Play, so the next Space presses it.
    open(*bar, fixture("tone440.wav"));
    QTest::keyClick(bar, Qt::Key_Space);
    QCOMPARE(bar->Mode(), mci::Mode::Playing);
    QTest::keyClick(bar, Qt::Key_Right);
    QTest::keyClick(bar, Qt::Key_Space);
    QCOMPARE(bar->Mode(), mci::Mode::Paused);
    // Enter, of either key, presses the marked button as Space does.
    QTest::keyClick(bar, Qt::Key_Left);
    QTest::keyClick(bar, Qt::Key_Return);
    QCOMPARE(bar->Mode(), mci::Mode::Playing);
    QTest::keyClick(bar, Qt::Key_Right);
    QTest::keyClick(bar, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(bar->Mode(), mci::Mode::Paused);

    QTest::keyClick(bar, Qt::Key_Tab);
    QVERIFY(after->hasFocus());
    // The mark is shown only while the bar has the focus.
    QCOMPARE(markedButtons(), QString());
    QTest::keyClick(after, Qt::Key_Backtab);
    QVERIFY(bar->hasFocus());
    // The bar remembers the place: coming back puts the mark on Pause again, not on the first
    // button.
    QCOMPARE(markedButtons(), QString("Pause"));
}

void MediaPlayerTest::buttonsHaveRussianAccessibleNames_data()
{
    QTest::addColumn<MediaButton>("button");
    QTest::addColumn<QString>("name");

    // Indexed by the enum's value as in englishName, so both tables have to keep the same order.
    const QString names[] = {"Воспроизведение", "Пауза",      "Стоп",   "В конец", "В начало",
                             "Шаг вперёд",      "Шаг назад", "Запись", "Извлечь"};
    for (const auto button : vcl::allMediaButtons)
        QTest::newRow(englishName(button)) << button << names[static_cast<int>(button)];
}

// Looks at the bar as a screen reader does: a named parent with one child for each button, in the
// order of the enum, whose disabled state follows the button.
void MediaPlayerTest::buttonsHaveRussianAccessibleNames()
{
    QFETCH(MediaButton, button);
    QFETCH(QString, name);

    DiskOutput output(Pace::Fast);
    ShownBar shown;
    TMediaPlayer& bar = shown.bar;
    QAccessibleInterface* barInterface = QAccessible::queryAccessibleInterface(&bar);
    QVERIFY(barInterface);
    QCOMPARE(barInterface->text(QAccessible::Name), QString("Управление воспроизведением"));
    QCOMPARE(barInterface->childCount(), int(vcl::allMediaButtons.size()));

    const auto index = static_cast<int>(button);
    QAccessibleInterface* buttonInterface = barInterface->child(index);
    QCOMPARE(buttonInterface->text(QAccessible::Name), name);
    QCOMPARE(buttonInterface->role(), QAccessible::Button);
    // Nothing is open yet, so all the buttons are reported as disabled.
    QVERIFY(buttonInterface->state().disabled);

    open(bar, fixture("tone440.wav"));
    // Compared with the widget, because some buttons stay greyed after opening, such as Pause and
    // Stop. The state is a bit field, hence the conversion to bool.
    QCOMPARE(bool(buttonInterface->state().disabled), !buttonOf(bar, button)->isEnabled());
}

// A screen reader sees the button the mark is on as the focused one as the mark moves (the bar keeps the
// keyboard focus), and can press it. (The focus events that tell it of a move reach only a running assistive
// technology, which the offscreen platform has none of.)
void MediaPlayerTest::screenReadersFollowTheMark()
{
    DiskOutput output(Pace::Fast);
    ShownBar shown;
    TMediaPlayer& bar = shown.bar;
    open(bar, fixture("tone440.wav"));
    bar.activateWindow();
    // A widget has the focus only in an active window, so the focus must not be set and examined
    // before this.
    QVERIFY(QTest::qWaitForWindowActive(&bar));
    bar.setFocus();
    // Asks each button's accessible interface. The button does not have the real keyboard focus,
    // so the state has to be derived from the mark.
    const auto focusedButtons = [&bar] {
        QStringList focused;
        for (const auto button : vcl::allMediaButtons)
            if (QAccessible::queryAccessibleInterface(buttonOf(bar, button))->state().focused)
                focused << QLatin1String(englishName(button));
        return focused.join(u' ');
    };
    QCOMPARE(focusedButtons(), QString("Play"));
    QTest::keyClick(&bar, Qt::Key_Right);
    QCOMPARE(focusedButtons(), QString("Pause"));
    bar.clearFocus();
    // Once the bar has lost the focus, no button may still be reported as focused.
    QCOMPARE(focusedButtons(), QString());

    QAccessibleInterface* play = QAccessible::queryAccessibleInterface(buttonOf(bar, MediaButton::Play));
    QCOMPARE(play->role(), QAccessible::Button);
    QCOMPARE(play->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    // Pressing through the accessible interface has to reach the device just as a click does.
    play->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(bar.Mode(), mci::Mode::Playing);
}

void MediaPlayerTest::glyphsRenderAtTheDeviceResolution_data()
{
    QTest::addColumn<qreal>("ratio");
    // Fractional scales are included because a size multiplied by them need not come out in whole
    // pixels.
    for (const qreal ratio : {1.0, 1.25, 1.5, 2.0, 3.0})
        QTest::newRow(qPrintable(QString::number(ratio))) << ratio;
}

// The pixmap must hold as many pixels as the screen will show and carry the ratio with it;
// otherwise Qt would scale it up and blur it, or draw it at the wrong size.
void MediaPlayerTest::glyphsRenderAtTheDeviceResolution()
{
    QFETCH(qreal, ratio);
    const QSize logical = vcl::MediaGlyphs::designSize;
    for (const auto button : vcl::allMediaButtons) {
        for (const auto form : {vcl::MediaGlyphs::Form::Coloured, vcl::MediaGlyphs::Form::Greyed}) {
            const QPixmap glyph = vcl::MediaGlyphs::render(button, form, logical, ratio);
            QCOMPARE(glyph.size(), logical * ratio);
            QCOMPARE(glyph.devicePixelRatio(), ratio);
            QCOMPARE(glyph.deviceIndependentSize().toSize(), logical);
            const QImage image = imageOf(glyph);
            // A pixmap of the right size could still be blank, so at least one fully opaque pixel
            // is required. Both loops end as soon as one is found.
            bool drawn = false;
            for (int y = 0; y < image.height() && !drawn; ++y)
                for (int x = 0; x < image.width() && !drawn; ++x)
                    drawn = qAlpha(image.pixel(x, y)) == 255;
            QVERIFY2(drawn, englishName(button));
        }
    }
}

void MediaPlayerTest::straightEdgesStaySharp_data()
{
    QTest::addColumn<MediaButton>("button");
    QTest::addColumn<vcl::MediaGlyphs::Form>("form");
    QTest::addColumn<qreal>("ratio");
    // Only these two glyphs are made up of upright and level edges; slanted edges need partly
    // covered pixels to look smooth.
    for (const auto button : {MediaButton::Pause, MediaButton::Stop})
        for (const auto form : {vcl::MediaGlyphs::Form::Coloured, vcl::MediaGlyphs::Form::Greyed})
            for (const qreal ratio : {1.0, 1.25, 1.5, 2.0, 3.0})
                QTest::addRow("%s, %s, %g", englishName(button),
                              form == vcl::MediaGlyphs::Form::Coloured ? "coloured" : "greyed", ratio)
                    << button << form << ratio;
}

// Bars and squares lie on whole device pixels: every pixel is either fully covered or untouched.
void MediaPlayerTest::straightEdgesStaySharp()
{
    QFETCH(MediaButton, button);
    QFETCH(vcl::MediaGlyphs::Form, form);
    QFETCH(qreal, ratio);

    const QImage image = imageOf(vcl::MediaGlyphs::render(button, form, vcl::MediaGlyphs::designSize, ratio));
    int covered = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int alpha = qAlpha(image.pixel(x, y));
            QVERIFY2(alpha == 0 || alpha == 255, qPrintable(QString("partly covered pixel at %1,%2").arg(x).arg(y)));
            covered += alpha == 255;
        }
    }
    // An empty image would pass the check above, so more than a fifth of the area has to be
    // covered.
    QVERIFY(covered > image.width() * image.height() / 5);
}

void MediaPlayerTest::greyedFormDiffersFromColoured_data()
{
    QTest::addColumn<MediaButton>("button");
    for (const auto button : vcl::allMediaButtons)
        QTest::newRow(englishName(button)) << button;
}

void MediaPlayerTest::greyedFormDiffersFromColoured()
{
    QFETCH(MediaButton, button);
    const QSize size = vcl::MediaGlyphs::designSize;
    // Both forms are rendered at the same size and ratio, so that one pair of coordinates serves
    // for both images.
    const QImage coloured = imageOf(vcl::MediaGlyphs::render(button, vcl::MediaGlyphs::Form::Coloured, size, 2));
    const QImage greyed = imageOf(vcl::MediaGlyphs::render(button, vcl::MediaGlyphs::Form::Greyed, size, 2));
    QVERIFY(coloured != greyed);

    // Greyed: mid grey over a white relief, no colour and nothing dark.
    // Coloured: a colour, or black.
    bool colouredHasInk = false;
    for (int y = 0; y < greyed.height(); ++y) {
        for (int x = 0; x < greyed.width(); ++x) {
            const QRgb g = greyed.pixel(x, y);
            // Equal channels mean grey. This holds for half-transparent pixels as well, so that no
            // tint remains at the edges.
            if (qAlpha(g) > 0)
                QVERIFY(qRed(g) == qGreen(g) && qGreen(g) == qBlue(g));
            // Only opaque pixels are held to a minimum brightness; the blended ones at the edges
            // are left out.
            if (qAlpha(g) == 255)
                QVERIFY(qRed(g) >= 128);
            const QRgb c = coloured.pixel(x, y);
            // Counts as ink if the channels differ or the pixel is dark. Black (0, 0, 0) passes
            // because 0 < 64, while the grey (128, 128, 128) of the other form does not.
            if (qAlpha(c) == 255 && (qRed(c) != qGreen(c) || qGreen(c) != qBlue(c) || qRed(c) < 64))
                colouredHasInk = true;
        }
    }
    QVERIFY(colouredHasInk);
}

// Each glyph is compared with those drawn before it, pixel by pixel, so two buttons that share a
// drawing are found and the later one is named.
void MediaPlayerTest::everyButtonHasItsOwnGlyph()
{
    QList<QImage> glyphs;
    for (const auto button : vcl::allMediaButtons) {
        const QImage glyph = imageOf(
            vcl::MediaGlyphs::render(button, vcl::MediaGlyphs::Form::Coloured, vcl::MediaGlyphs::designSize, 1));
        QVERIFY2(!glyphs.contains(glyph), englishName(button));
        glyphs << glyph;
    }
}

// Grabs the button as the bar paints it, before and after a file is opened, to show that the
// painting follows the enabled state and not just that both forms exist.
void MediaPlayerTest::theBarPaintsGreyedGlyphsUntilOpen()
{
    DiskOutput output(Pace::Fast);
    ShownBar shown;
    TMediaPlayer& bar = shown.bar;
    auto* play = buttonOf(bar, MediaButton::Play);
    const QImage greyed = play->grab().toImage();

    open(bar, fixture("tone440.wav"));
    const QImage usable = play->grab().toImage();
    QVERIFY(greyed != usable);

    // Play's green appears only once it is usable.
    const auto hasGreen = [](const QImage& image) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (const QRgb p = image.pixel(x, y); qGreen(p) > 100 && qRed(p) < 50 && qBlue(p) < 50)
                    return true;
        return false;
    };
    // Checked on both images: the difference found above might come from the button's background
    // alone, but the green can come only from the glyph.
    QVERIFY(!hasGreen(greyed));
    QVERIFY(hasGreen(usable));
}

QTEST_MAIN(MediaPlayerTest)
#include "test_mediaplayer.moc"
