// The media device end to end through outputs that write what the listener would hear to files, sample for
// sample: what the device played can be compared with what the file decodes to.
#include "mci/Decoder.h"
#include "mci/Device.h"
#include "mci/DeviceError.h"
#include "mci/ErrorText.h"
#include "mci/FileOutput.h"
#include "tests/support/DeviceCalls.h"
#include "StalledFolder.h"

#include <QFile>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// TEMBROLO_FIXTURES has to be a string literal macro: it is joined to "/" at compile time.
QString fixture(const char* name) { return QStringLiteral(TEMBROLO_FIXTURES "/") + QLatin1String(name); }

// Returns the samples interleaved, as the outputs write them, so a position in frames becomes an
// index here once multiplied by the channel count.
std::vector<float> decodeWhole(const QString& path)
{
    auto decoder = mci::openDecoder(path.toStdString());
    const auto channels = static_cast<std::size_t>(decoder->format().channels);
    // One spare block of 4096 frames lies beyond the announced length, so the last read, which
    // finds the end and returns 0, is still offered a full block inside the buffer. A stereo file
    // of 11025 frames gets (11025 + 4096) * 2 = 30242 floats.
    std::vector<float> samples(static_cast<std::size_t>(decoder->lengthFrames()) * channels + 4096 * channels);
    std::size_t frames = 0;
    while (const auto got = decoder->read(samples.data() + frames * channels, 4096))
        frames += got;
    // Cuts off the spare block by what was really decoded, not by the announced length;
    // playsEveryFrameExactly relies on that when it compares the size with the device's own
    // length.
    samples.resize(frames * channels);
    return samples;
}

// Greedy: how much of `part` follows from `start` on, to the end of `played` or of `part`, with nothing but
// silence inserted into it; none where anything else sounds. An output renders silence after a fade-out over what
// it replaced, and where the feeder falls behind an output running far faster than real time; nothing may be lost
// or altered.
std::optional<std::size_t> followsWithSilenceInserted(const std::vector<float>& played, std::size_t start,
                                                      std::span<const float> part)
{
    std::size_t next = 0;
    for (std::size_t i = start; i < played.size() && next < part.size(); ++i) {
        if (played[i] == part[next])
            ++next;
        else if (played[i] != 0.0f)
            return std::nullopt;
    }
    return next;
}

// Whether the whole of `part` follows so.
bool matchesWithSilenceInserted(const std::vector<float>& played, std::size_t start, std::span<const float> part)
{
    return followsWithSilenceInserted(played, start, part) == part.size();
}

// Whether `part` stands somewhere in `played`, with nothing but silence inserted into it.
bool containsWithSilenceInserted(const std::vector<float>& played, std::span<const float> part)
{
    const auto first = std::find_if(part.begin(), part.end(), [](float sample) { return sample != 0.0f; });
    // A part that is empty or all silence counts as contained, whatever was played, so a caller
    // learns something from this only with a part that sounds.
    if (first == part.end())
        return true;
    // The search starts at the first sounding sample, because zeros at the front would match the
    // silence between outputs. How much silence stood before it is therefore not checked.
    const auto tail = part.subspan(std::size_t(first - part.begin()));
    // The first sample's value can turn up many times in a tone, so each occurrence is tried as a
    // start until one carries the whole part through.
    for (std::size_t i = 0; i < played.size(); ++i)
        if (played[i] == tail.front() && matchesWithSilenceInserted(played, i, tail))
            return true;
    return false;
}

// Whether `part` stands in `played` exactly, to the sample.
bool containsExactly(const std::vector<float>& played, std::span<const float> part)
{
    // Unlike the two functions above this allows no inserted silence, so a false result also
    // covers a part that was played with a gap in it.
    return std::search(played.begin(), played.end(), part.begin(), part.end()) != played.end();
}

// The largest change from one frame to the next in any channel: a cut mid-wave shows as a step far larger
// than the signal's own. What follows the recording is silence, so an output closed mid-wave steps to zero at
// its end.
float largestStep(const std::vector<float>& samples, std::size_t channels)
{
    float largest = 0;
    // Samples are interleaved, so the one `channels` back is the same channel of the previous
    // frame. Stereo {0, 0, 0.3, 0.1, 0.4, 0.1} gives steps of 0.3, 0.1, 0.1 and 0.
    for (std::size_t i = channels; i < samples.size(); ++i)
        largest = std::max(largest, std::fabs(samples[i] - samples[i - channels]));
    // The last frame is measured against the silence after it: in the same example that step is
    // 0.4, the largest of all. The size is tested first because the subtraction is unsigned and
    // would wrap with less than one frame.
    for (std::size_t i = samples.size() >= channels ? samples.size() - channels : 0; i < samples.size(); ++i)
        largest = std::max(largest, std::fabs(samples[i]));
    return largest;
}

// Frames well past any fade where playback stopped or started: from there on the output must be exact.
constexpr std::size_t pastFades = 1000;

// What the device's outputs played, one file per output, read back as one recording.
class PlayedFiles {
public:
    explicit PlayedFiles(int timesRealTime = 50)
        : backend_(std::make_shared<mci::FileBackend>(dir_.path().toStdString(),
                                                      mci::FileBackend::Pace{.timesRealTime = timesRealTime}))
    {
    }
    mci::OutputBackendFactory outputs() const
    {
        return [backend = backend_] { return backend; };
    }
    // What the outputs opened from here on play is all that samples() reads.
    void startAfresh() { skipped_ = backend_->files().size(); }
    // Outputs open into `folder` from now on; samples() reads none of them.
    void openInto(const QString& folder) { backend_->setFolder(folder.toStdString()); }
    void openHere() { backend_->setFolder(dir_.path().toStdString()); }
    std::vector<float> samples() const
    {
        std::vector<float> result;
        const auto files = backend_->files();
        for (std::size_t i = skipped_; i < files.size(); ++i) {
            QFile file(QString::fromStdString(files[i]));
            if (!file.fileName().startsWith(dir_.path()) || !file.open(QIODevice::ReadOnly))
                continue;
            const auto bytes = file.readAll();
            if (bytes.isEmpty())
                continue;  // an output that played nothing: memcpy takes no null pointer, even for no bytes
            const auto before = result.size();
            result.resize(before + static_cast<std::size_t>(bytes.size()) / sizeof(float));
            std::memcpy(result.data() + before, bytes.data(), (result.size() - before) * sizeof(float));
        }
        return result;
    }

private:
    // Declared before backend_, whose construction already needs this folder's path. The folder
    // and its recordings are removed when this object goes, so samples() has to be read before
    // that.
    QTemporaryDir dir_;
    std::shared_ptr<mci::FileBackend> backend_;
    std::size_t skipped_ = 0;
};

// Counts completions; `wait` returns once one has arrived (or the time is up).
class Completions {
public:
    explicit Completions(mci::Device& device)
    {
        // The count goes up before the semaphore is released, so a test that returns from wait()
        // sees a count that includes the completion it waited for. wait() blocks its thread
        // without an event loop, so the handler has to be called from another one; hence the
        // atomic.
        device.setCompletionHandler([this] {
            ++count_;
            arrived_.release();
        });
    }
    // Each successful wait uses up one arrival: a test that expects two completions waits twice.
    // False means that none came in time.
    bool wait(std::chrono::milliseconds limit = 20s) { return arrived_.tryAcquire(1, int(limit.count())); }
    int count() const { return count_; }

private:
    std::atomic<int> count_{0};
    QSemaphore arrived_;
};

using tembrolo::test::Endings;
using tembrolo::test::openFailure;
using tembrolo::test::timed;

// Releases the folder's reads after `delay` from another thread: a call that waits on them, as the device's
// calls did, then returns late instead of never.
class ReleaseLater {
public:
    ReleaseLater(StalledFolder& folder, std::chrono::milliseconds delay)
        : thread_([&folder, delay, this] {
              std::unique_lock lock(mutex_);
              // The predicate covers a cancel that comes before the wait has begun and one that a
              // bare notification could miss. The result is false only when the delay has passed
              // without a cancel, and then the reads are released.
              if (!cancelled_.wait_for(lock, delay, [this] { return cancel_; }))
                  folder.release();
          })
    {
    }
    // Ends the wait early when the test finishes first, then joins. The thread uses the folder, so
    // the folder has to be declared before this object and outlive it.
    ~ReleaseLater()
    {
        {
            // The lock covers just the flag and is given up before the join: the thread needs the
            // mutex to come out of its wait, and joining while holding it would hang.
            std::lock_guard lock(mutex_);
            cancel_ = true;
        }
        cancelled_.notify_one();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable cancelled_;
    bool cancel_ = false;
    // Declared last, so the mutex, the condition and the flag exist before the thread that uses
    // them starts.
    std::thread thread_;
};

// What Endings gives for a play of `path` that ends as `how` says: "completes", or the failure's text.
QString endingText(const QString& how, const std::string& path)
{
    namespace Text = mci::ErrorText;
    if (how == "changed")
        return QString::fromStdString(Text::changedWhilePlaying(path));
    if (how == "read error")
        return QString::fromStdString(Text::unreadable(path, EIO));
    if (how == "empty")
        return QString::fromStdString(Text::empty(path));
    if (how == "damaged")
        return QString::fromStdString(Text::damaged(path));
    return {};
}

// A call on the owner's thread that waits on nothing slow returns within this.
constexpr auto promptly = 100ms;

}  // namespace

// Qt Test runs each private slot as a test; a slot ending in _data fills the table whose rows the
// slot of the same name is run with. Nearly every test declares its outputs before its device, so
// the device is gone before the recording's folder is removed.
class DeviceTest : public QObject {
    Q_OBJECT

private slots:
    void playsEveryFrameExactly_data();
    void playsEveryFrameExactly();
    void pauseHoldsThePositionAndResumeLosesNothing();
    void stopReturnsToTheStart();
    void seekWhileStoppedPlaysFromThere();
    void seekWhilePlayingMovesOnAndStillCompletes();
    void seekIsClampedToTheFile();
    void noClickWherePlaybackStopsOrStarts_data();
    void noClickWherePlaybackStopsOrStarts();
    void playAtTheEndCompletesAgain();
    void fileChangedWhilePlayingEndsCleanly_data();
    void fileChangedWhilePlayingEndsCleanly();
    void openClosesWhatWasOpen();
    void opensInQuickSuccessionNeverRunOutOfOutputs();
    void failedOpenLeavesNothingOpen();
    void commandsWithNothingOpenFail();
    void closeIsCleanInEveryMode_data();
    void closeIsCleanInEveryMode();
    void capabilitiesOfAnOpenDevice();
    void aFileThatCannotSeekPlaysAgainFromItsStart();
    void noAudioOutputFailsAtOpen();
    void playbackThatGetsNoOutputGoesBackAndSaysWhy_data();
    void playbackThatGetsNoOutputGoesBackAndSaysWhy();
    void stalledReadsNeverHoldTheCaller_data();
    void stalledReadsNeverHoldTheCaller();
    void openOfAFileThatDoesNotAnswerFailsInTime();
};

void DeviceTest::playsEveryFrameExactly_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("16-bit stereo WAV") << fixture("tone440.wav");
    QTest::newRow("short WAV") << fixture("short.wav");
    QTest::newRow("CBR MP3") << fixture("tone440.mp3");
}

void DeviceTest::playsEveryFrameExactly()
{
    QFETCH(QString, file);
    const auto expected = decodeWhole(file);
    PlayedFiles output;
    {
        // The inner scope destroys the device, and with it its use of the outputs, before the
        // recording is read back.
        mci::Device device(output.outputs());
        Completions completions(device);
        device.open(file.toStdString());
        QCOMPARE(device.mode(), mci::Mode::Stopped);
        QCOMPARE(device.position(), 0);
        device.play();
        QVERIFY(completions.wait());
        QCOMPARE(device.mode(), mci::Mode::Stopped);
        QCOMPARE(device.position(), device.length());
        QCOMPARE(std::size_t(device.length()) * std::size_t(device.format().channels), expected.size());
        // Leaves time for a second completion to turn up, which the count after it would show.
        std::this_thread::sleep_for(100ms);
        QCOMPARE(completions.count(), 1);
    }
    QVERIFY(matchesWithSilenceInserted(output.samples(), 0, expected));
}

void DeviceTest::pauseHoldsThePositionAndResumeLosesNothing()
{
    const auto file = fixture("tone440.wav");
    const auto expected = decodeWhole(file);
    PlayedFiles output(9);  // slow enough to pause in the middle
    std::size_t heldAt = 0;
    {
        mci::Device device(output.outputs());
        Completions completions(device);
        device.open(file.toStdString());
        device.play();
        QTRY_VERIFY_WITH_TIMEOUT(device.position() > 0, 5000);
        device.pause();
        QCOMPARE(device.mode(), mci::Mode::Paused);
        const auto held = device.position();
        // Makes sure the pause caught the file in the middle; at the end there would be nothing
        // left to resume.
        QVERIFY(held < device.length());
        // At 9 times real time, 100 ms is about 0.9 s of sound, so a position that still ran would
        // have moved visibly.
        std::this_thread::sleep_for(100ms);
        QCOMPARE(device.position(), held);
        device.resume();
        QCOMPARE(device.mode(), mci::Mode::Playing);
        QVERIFY(completions.wait());
        QCOMPARE(completions.count(), 1);
        // From frames to samples; the 2 is the fixture's channel count.
        heldAt = std::size_t(held) * 2;
    }
    // Everything up to the pause, then everything from there on once the fade-in is over: nothing lost.
    const auto played = output.samples();
    QVERIFY(matchesWithSilenceInserted(played, 0, std::span(expected).first(heldAt)));
    // The fade-in changes the samples right after the pause, so they are left out. Held at frame
    // 5000, the part before is the first 10000 samples and this one starts at sample 12000, which
    // is frame 6000.
    QVERIFY(containsWithSilenceInserted(played, std::span(expected).subspan(heldAt + pastFades * 2)));
}

void DeviceTest::stopReturnsToTheStart()
{
    const auto file = fixture("tone440.wav");
    const auto expected = decodeWhole(file);
    PlayedFiles output(9);
    mci::Device device(output.outputs());
    Completions completions(device);
    device.open(file.toStdString());
    device.play();
    QTRY_VERIFY_WITH_TIMEOUT(device.position() > 0, 5000);
    device.stop();
    QCOMPARE(device.mode(), mci::Mode::Stopped);
    QCOMPARE(device.position(), 0);
    // A stop is no completion: the handler is for playback that reached the end.
    QCOMPARE(completions.count(), 0);

    device.play();
    QVERIFY(completions.wait());
    QVERIFY(containsWithSilenceInserted(output.samples(), expected));  // the whole file, from its start
}

void DeviceTest::seekWhileStoppedPlaysFromThere()
{
    const auto file = fixture("tone440.mp3");
    const auto whole = decodeWhole(file);
    PlayedFiles output;
    mci::Device device(output.outputs());
    Completions completions(device);
    device.open(file.toStdString());
    const std::int64_t target = 12345;
    device.seek(target);
    QCOMPARE(device.position(), target);
    QCOMPARE(device.mode(), mci::Mode::Stopped);
    device.play();
    QVERIFY(completions.wait());
    const auto channels = std::size_t(device.format().channels);
    const auto played = output.samples();
    // Starts at frame 12345 + 1000 = 13345, past the fade-in at the target.
    const auto fromTarget = std::span(whole).subspan((std::size_t(target) + pastFades) * channels);
    QVERIFY(containsWithSilenceInserted(played, fromTarget));
    // Frames 1000 to 1999 lie well before the target. Had playback begun at the start of the file,
    // they would stand in the recording unaltered.
    const auto beforeTarget = std::span(whole).subspan(pastFades * channels, pastFades * channels);
    QVERIFY(!containsExactly(played, beforeTarget));
}

void DeviceTest::seekWhilePlayingMovesOnAndStillCompletes()
{
    PlayedFiles output(9);
    mci::Device device(output.outputs());
    Completions completions(device);
    device.open(fixture("tone440.wav").toStdString());
    device.play();
    const auto target = device.length() * 3 / 4;
    device.seek(target);
    QCOMPARE(device.mode(), mci::Mode::Playing);
    QVERIFY(device.position() >= target);
    QVERIFY(completions.wait());
    QCOMPARE(device.position(), device.length());
    // The seek moved the playback on without ending it, so it must not have added a completion of
    // its own.
    QCOMPARE(completions.count(), 1);
}

void DeviceTest::seekIsClampedToTheFile()
{
    PlayedFiles output;
    mci::Device device(output.outputs());
    device.open(fixture("short.wav").toStdString());
    device.seek(-5);
    QCOMPARE(device.position(), 0);
    // In a file of 11025 frames this asks for 12025 and has to land on 11025, one past the last
    // frame.
    device.seek(device.length() + 1000);
    QCOMPARE(device.position(), device.length());
}

// The test takes these names apart by their beginning and end, so a new action has to fit those
// checks, or it plays on with nothing done to it.
void DeviceTest::noClickWherePlaybackStopsOrStarts_data()
{
    QTest::addColumn<QString>("action");
    for (const char* action : {"pause and resume", "stop", "seek", "close", "open another file",
                               "pause, resume, then close", "pause, resume, then open another file"})
        QTest::newRow(action) << QString::fromLatin1(action);
}

void DeviceTest::noClickWherePlaybackStopsOrStarts()
{
    QFETCH(QString, action);
    const auto file = fixture("tone440.wav");
    // The yardstick is the fixture's own largest step, its ending included, measured the same way
    // as the recording.
    const auto signalStep = largestStep(decodeWhole(file), 2);
    PlayedFiles output(9);
    {
        mci::Device device(output.outputs());
        device.open(file.toStdString());
        device.play();
        QTRY_VERIFY_WITH_TIMEOUT(device.position() > device.length() / 4, 5000);
        // "pause and resume" stops at this block; the two longer names go on to the close or open
        // below, so they cut a playback that has already been through one fade-out and fade-in.
        if (action.startsWith("pause")) {
            device.pause();
            std::this_thread::sleep_for(100ms);
            device.resume();
            std::this_thread::sleep_for(100ms);  // sounding again, well past the fade-in
        }
        if (action == "stop") {
            device.stop();
        } else if (action == "seek") {
            device.seek(device.length() / 2 + 37);
        } else if (action.endsWith("close")) {
            device.close();
        } else if (action.endsWith("open another file")) {
            QTemporaryDir elsewhere;
            output.openInto(elsewhere.path());  // the next file's output is not this one's
            device.open(fixture("short.wav").toStdString());
        }
        // Time for a fade-out to be written before the device is destroyed. After "seek" and
        // "pause and resume" the device may still be playing then, so its destruction is held to
        // the same limit.
        std::this_thread::sleep_for(200ms);
    }
    const auto step = largestStep(output.samples(), 2);
    QVERIFY2(step <= signalStep * 1.05f, qPrintable(QStringLiteral("step %1, the tone's own %2").arg(step).arg(signalStep)));
}

void DeviceTest::playAtTheEndCompletesAgain()
{
    PlayedFiles output;
    mci::Device device(output.outputs());
    Completions completions(device);
    device.open(fixture("short.wav").toStdString());
    device.play();
    QVERIFY(completions.wait());
    device.play();  // nothing left to play: it ends at once, and says so
    QVERIFY(completions.wait());
    QCOMPARE(completions.count(), 2);
    QCOMPARE(device.mode(), mci::Mode::Stopped);
}

void DeviceTest::fileChangedWhilePlayingEndsCleanly_data()
{
    QTest::addColumn<QString>("fixtureName");
    QTest::addColumn<QString>("change");
    // How the play ends, and how a play from the start afterwards ends (see endingText).
    QTest::addColumn<QString>("ending");
    QTest::addColumn<QString>("playAgain");
    // Six seconds: longer than the ring and the output's buffer together, which the feeder fills at once.
    for (const char* name : {"tone6.wav", "tone6.mp3"}) {
        const auto row = [&](const char* change, const char* ending, const char* playAgain) {
            QTest::addRow("%s %s", name, change) << QString::fromLatin1(name) << QString::fromLatin1(change)
                                                 << QString::fromLatin1(ending) << QString::fromLatin1(playAgain);
        };
        row("deleted", "completes", "completes");  // an open file outlives its name
        row("truncated", "changed", "completes");  // what is left of it plays
        row("emptied", "changed", "empty");
        row("overwritten", "changed", "damaged");  // not played on as noise
        row("read error", "read error", "completes");  // the share answers again by then
    }
}

void DeviceTest::fileChangedWhilePlayingEndsCleanly()
{
    QFETCH(QString, fixtureName);
    QFETCH(QString, change);
    QFETCH(QString, ending);
    QFETCH(QString, playAgain);
    QTemporaryDir dir;
    const auto copy = dir.filePath(fixtureName);
    QVERIFY(QFile::copy(fixture(fixtureName.toLatin1().constData()), copy));
    const auto whole = decodeWhole(copy);
    // A read error comes from a share's server: the copy is read through stallfs.
    std::optional<StalledFolder> share;
    if (change == "read error") {
        share.emplace(dir.path());
        QVERIFY2(share->isMounted(), qPrintable(share->errorString()));
    }
    const auto path = (share ? share->path(fixtureName) : copy).toStdString();
    PlayedFiles output(8);  // the feeder is still reading the file when it changes
    mci::Device device(output.outputs());
    Endings endings(device);
    device.open(path);
    const auto length = device.length();
    device.play();
    QFile file(copy);
    if (change == "deleted") {
        QVERIFY(file.remove());
    } else if (change == "truncated") {
        QVERIFY(file.resize(file.size() / 3));
    } else if (change == "emptied") {
        QVERIFY(file.resize(0));
    } else if (change == "overwritten") {
        QVERIFY(file.open(QIODevice::ReadWrite));
        const QByteArray noise(int(file.size()), '\x5a');
        QVERIFY(file.write(noise) == noise.size());
        file.close();
    } else {
        share->fail();
    }
    QCOMPARE(endings.next(20s).value_or(QStringLiteral("(no ending within 20 s)")), endingText(ending, path));
    QCOMPARE(device.mode(), mci::Mode::Stopped);
    QCOMPARE(device.position(), device.length());
    if (change == "deleted")
        QCOMPARE(device.position(), length);
    else
        QVERIFY(device.position() < length);  // it ended at what was read before the change
    // What played is the file as it was, from its start: nothing read after the change.
    QVERIFY(followsWithSilenceInserted(output.samples(), 0, whole).has_value());

    // Played again from the start, the file is opened again as it is now.
    if (share)
        share->release();
    output.startAfresh();
    device.seek(0);
    device.play();
    QCOMPARE(endings.next(20s).value_or(QStringLiteral("(no ending within 20 s)")), endingText(playAgain, path));
    QCOMPARE(device.mode(), mci::Mode::Stopped);
    if (playAgain == "completes")
        QVERIFY(device.position() > 0);
    QVERIFY(endings.noneWaiting());
}

void DeviceTest::openClosesWhatWasOpen()
{
    PlayedFiles output(9);
    mci::Device device(output.outputs());
    device.open(fixture("tone440.wav").toStdString());
    device.play();
    device.open(fixture("short.wav").toStdString());
    QCOMPARE(device.mode(), mci::Mode::Stopped);
    QCOMPARE(device.position(), 0);
    QCOMPARE(device.length(), 11025);  // 0.25 s at 44.1 kHz
}

void DeviceTest::opensInQuickSuccessionNeverRunOutOfOutputs()
{
    // Every open plays an output, and each closes while the next opens.
    PlayedFiles output;
    mci::Device device(output.outputs());
    // An open() that fails throws DeviceError, which would end the test in whichever cycle it
    // happened.
    for (int cycle = 0; cycle < 20; ++cycle) {
        device.open(fixture("short.wav").toStdString());
        device.play();
    }
    QCOMPARE(device.mode(), mci::Mode::Playing);
}

void DeviceTest::failedOpenLeavesNothingOpen()
{
    PlayedFiles output;
    mci::Device device(output.outputs());
    device.open(fixture("short.wav").toStdString());
    // The file opened before is gone as well: a failed open does not fall back to it, as the mode
    // and length below show.
    QVERIFY_THROWS_EXCEPTION(mci::DeviceError, device.open(fixture("missing.wav").toStdString()));
    QCOMPARE(device.mode(), mci::Mode::NotOpen);
    QCOMPARE(device.length(), 0);
    QVERIFY(!device.capabilities().canPlay);
}

void DeviceTest::commandsWithNothingOpenFail()
{
    mci::Device device;
    QCOMPARE(device.mode(), mci::Mode::NotOpen);
    QVERIFY_THROWS_EXCEPTION(mci::DeviceError, device.play());
    QVERIFY_THROWS_EXCEPTION(mci::DeviceError, device.pause());
    QVERIFY_THROWS_EXCEPTION(mci::DeviceError, device.resume());
    QVERIFY_THROWS_EXCEPTION(mci::DeviceError, device.stop());
    QVERIFY_THROWS_EXCEPTION(mci::DeviceError, device.seek(0));
    device.close();  // harmless
}

// The number picks the state the device is in when it is closed; the test turns it into calls by
// comparing it, so the rows and those comparisons have to change together.
void DeviceTest::closeIsCleanInEveryMode_data()
{
    QTest::addColumn<int>("step");
    QTest::newRow("just opened") << 0;
    QTest::newRow("playing") << 1;
    QTest::newRow("paused") << 2;
    QTest::newRow("paused, output idle-closed") << 3;
    QTest::newRow("right after a seek while playing") << 4;
    QTest::newRow("by the destructor while playing") << 5;
}

void DeviceTest::closeIsCleanInEveryMode()
{
    QFETCH(int, step);
    PlayedFiles output(9);
    // Held by pointer so that the last row can destroy the device in the middle of playback.
    auto device = std::make_unique<mci::Device>(output.outputs());
    Completions completions(*device);
    device->open(fixture("tone440.wav").toStdString());
    if (step >= 1)
        device->play();
    if (step == 2 || step == 3)
        device->pause();
    // Longer than the 0.75 s after which a paused device's silent output is closed, so the close
    // that follows finds a device without one.
    if (step == 3)
        std::this_thread::sleep_for(1s);
    if (step == 4)
        device->seek(device->length() / 2);
    // Returns here, because there is no device left for the checks below.
    if (step == 5) {
        device.reset();
        QCOMPARE(completions.count(), 0);
        return;
    }
    device->close();
    QCOMPARE(device->mode(), mci::Mode::NotOpen);
    QCOMPARE(completions.count(), 0);
    device->open(fixture("short.wav").toStdString());  // and the device is good for the next file
    device->play();
    QVERIFY(completions.wait());
}

void DeviceTest::capabilitiesOfAnOpenDevice()
{
    PlayedFiles output;
    mci::Device device(output.outputs());
    device.open(fixture("short.wav").toStdString());
    const auto can = device.capabilities();
    QVERIFY(can.canPlay);
    QVERIFY(can.canPause);
    QVERIFY(can.canSeek);
    QVERIFY(!can.canRecord);
    QVERIFY(!can.canEject);
}

void DeviceTest::aFileThatCannotSeekPlaysAgainFromItsStart()
{
    // GSM 6.10: libsndfile reads it, but only from the start.
    const auto file = fixture("gsm-mono-8000.wav");
    const auto whole = decodeWhole(file);
    PlayedFiles output(9);
    mci::Device device(output.outputs());
    Completions completions(device);
    device.open(file.toStdString());
    QVERIFY(!device.capabilities().canSeek);
    QVERIFY(device.capabilities().canPlay);
    QVERIFY_THROWS_EXCEPTION(mci::DeviceError, device.seek(device.length() / 2));

    output.startAfresh();
    device.play();
    QVERIFY(completions.wait());
    QVERIFY(matchesWithSilenceInserted(output.samples(), 0, whole));

    // The end's rewind, then Stop in the middle: each plays the file again from its start.
    output.startAfresh();
    device.seek(0);
    device.play();
    QVERIFY(completions.wait());
    QVERIFY(matchesWithSilenceInserted(output.samples(), 0, whole));
    output.startAfresh();
    device.seek(0);  // from its start: at the end, position() still says the end, and a play there ends at once
    device.play();
    QTRY_VERIFY_WITH_TIMEOUT(device.position() > device.length() / 4, 5000);
    device.stop();
    QCOMPARE(device.position(), 0);
    device.play();
    QVERIFY(completions.wait());
    QCOMPARE(completions.count(), 3);
    QVERIFY(containsWithSilenceInserted(output.samples(), whole));
}

void DeviceTest::noAudioOutputFailsAtOpen()
{
    // The desktop's sound server, where there is none.
    QTemporaryDir noServer;
    // The PulseAudio client library takes its server from this variable. The socket named here
    // lies in a new, empty folder, so nothing can answer, whatever the desktop runs.
    qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(noServer.filePath("native")));
    mci::Device device;
    const auto text = openFailure(device, fixture("short.wav").toStdString());
    // The text reads "No audio output: could not connect to the sound server (". What follows the
    // bracket is the reason, and it is not compared.
    QVERIFY2(text.startsWith(QStringLiteral("Нет вывода звука: не удалось подключиться к звуковому серверу (")),
             qPrintable(text));
    QCOMPARE(device.mode(), mci::Mode::NotOpen);
    qunsetenv("PULSE_SERVER");
}

void DeviceTest::playbackThatGetsNoOutputGoesBackAndSaysWhy_data()
{
    QTest::addColumn<bool>("fromPause");
    QTest::addColumn<bool>("backInTime");
    for (const bool fromPause : {false, true})
        for (const bool backInTime : {true, false})
            QTest::addRow("%s, outputs %s", fromPause ? "resume, the paused output closed" : "play",
                          backInTime ? "back within the grace" : "not back") << fromPause << backInTime;
}

void DeviceTest::playbackThatGetsNoOutputGoesBackAndSaysWhy()
{
    QFETCH(bool, fromPause);
    QFETCH(bool, backInTime);
    PlayedFiles output(9);
    mci::Device device(output.outputs());
    Endings endings(device);
    device.open(fixture("tone440.wav").toStdString());
    if (fromPause) {
        device.play();
        QTRY_VERIFY_WITH_TIMEOUT(device.position() > 0, 5000);
        device.pause();
        std::this_thread::sleep_for(1500ms);  // the silent output is closed after 0.75 s
    }
    // Outputs open anew from here on, into a folder that does not exist.
    output.openInto(QStringLiteral("/nonexistent-folder"));
    const auto held = device.position();
    const auto askedAt = std::chrono::steady_clock::now();
    const auto took = timed([&] { fromPause ? device.resume() : device.play(); });
    QVERIFY2(took < promptly, qPrintable(QStringLiteral("took %1 ms").arg(took.count())));
    if (backInTime) {
        // As a sound server that restarts: it plays once an output opens, and nobody is told of the wait.
        std::this_thread::sleep_for(mci::soundServerGrace / 2);
        QCOMPARE(device.mode(), mci::Mode::Playing);
        output.openHere();
        QTRY_VERIFY_WITH_TIMEOUT(device.position() > held, 5000);
        QVERIFY(endings.noneWaiting());
        return;
    }
    const auto text = endings.next(mci::soundServerGrace + 10s);
    const auto waited = std::chrono::steady_clock::now() - askedAt;
    QVERIFY(text.has_value());
    // The output said why it could not open, which tells the user more than the time waited.
    QVERIFY2(text->startsWith(QStringLiteral("Нет вывода звука: /nonexistent-folder/")) &&
                 text->endsWith(QStringLiteral(": нет такого файла или папки")),
             qPrintable(*text));
    QVERIFY(waited >= mci::soundServerGrace);
    QCOMPARE(device.mode(), fromPause ? mci::Mode::Paused : mci::Mode::Stopped);
    QCOMPARE(device.position(), held);
    // And it plays once an output opens again.
    output.openHere();
    fromPause ? device.resume() : device.play();
    QTRY_VERIFY_WITH_TIMEOUT(device.position() > held, 5000);
    QVERIFY(endings.noneWaiting());
}

void DeviceTest::stalledReadsNeverHoldTheCaller_data()
{
    QTest::addColumn<QString>("stall");
    QTest::newRow("reads blocked") << "block";
    QTest::newRow("150 ms per read") << "delay";
}

void DeviceTest::stalledReadsNeverHoldTheCaller()
{
    // A file on a network share that stops answering, or answers slowly, while it plays: the owner's calls, and
    // closing, wait on none of its reads.
    QFETCH(QString, stall);
    StalledFolder folder(QStringLiteral(TEMBROLO_FIXTURES));
    QVERIFY2(folder.isMounted(), qPrintable(folder.errorString()));
    // Six seconds at three times real time: the feeder goes on reading for a second and a half after play, time
    // enough for the stall to meet a read even on a busy machine.
    PlayedFiles output(3);
    auto device = std::make_unique<mci::Device>(output.outputs());
    device->open(folder.path("tone6.wav").toStdString());
    device->play();
    if (stall == "block") {
        folder.block();
        QVERIFY(folder.waitForBlockedReads(1));  // the feeder is stuck in a read
    } else {
        folder.delay(150);
    }
    ReleaseLater release(folder, 5s);
    const std::pair<const char*, std::function<void()>> calls[] = {
        {"position", [&] { device->position(); }},
        {"mode", [&] { QCOMPARE(device->mode(), mci::Mode::Playing); }},
        {"length", [&] { device->length(); }},
        {"pause", [&] { device->pause(); }},
        {"resume", [&] { device->resume(); }},
        {"a step forward", [&] { device->seek(device->position() + device->length() / 10); }},
        {"a step back", [&] { device->seek(device->position() - device->length() / 10); }},
        {"stop", [&] { device->stop(); }},
        {"play", [&] { device->play(); }},
        {"close", [&] { device.reset(); }},
    };
    for (const auto& [name, call] : calls) {
        const auto took = timed(call);
        QVERIFY2(took < (std::string_view(name) == "close" ? 1000ms : promptly),
                 qPrintable(QStringLiteral("%1 took %2 ms").arg(name).arg(took.count())));
    }
}

void DeviceTest::openOfAFileThatDoesNotAnswerFailsInTime()
{
    StalledFolder folder(QStringLiteral(TEMBROLO_FIXTURES));
    QVERIFY2(folder.isMounted(), qPrintable(folder.errorString()));
    PlayedFiles output;
    folder.block();
    // Well after the 5 s limit under test, so a failure within the window below comes from the
    // device's own limit and not from the reads being let go.
    ReleaseLater release(folder, 20s);
    mci::Device device(output.outputs());
    Completions completions(device);
    const auto path = folder.path("tone440.wav").toStdString();
    QString text;
    const auto took = timed([&] { text = openFailure(device, path); });
    QCOMPARE(text, QString::fromStdString(mci::ErrorText::openTimedOut(path, 5)));
    // The lower bound shows that the device really waited out its 5 s and did not fail early for
    // another reason; the upper one leaves 1 s for a slow machine.
    QVERIFY2(took >= 4900ms && took < 6s, qPrintable(QStringLiteral("open took %1 ms").arg(took.count())));
    QCOMPARE(device.mode(), mci::Mode::NotOpen);
    // And the device is good for the next file.
    folder.release();
    // Opened straight from the fixtures and not through the stalled folder, so this checks the
    // device alone after its failed open.
    device.open(fixture("short.wav").toStdString());
    device.play();
    QVERIFY(completions.wait());
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file has to be included
// after the class, because a Q_OBJECT class defined in a source file has its generated code
// compiled here.
QTEST_GUILESS_MAIN(DeviceTest)
#include "test_device.moc"
