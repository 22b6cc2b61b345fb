// The media device through a real PulseAudio server (scripts/test starts one with a null sink), or PipeWire's
// PulseAudio service, or PipeWire itself (TEMBROLO_EXPECTED_OUTPUT=pipewire): what it plays is recorded from the
// sink's monitor (TEMBROLO_SINK_MONITOR names another than the PulseAudio server's) and searched for the file's
// tone.
#include "mci/Device.h"
#include "mci/DeviceError.h"
#include "mci/ErrorText.h"
#include "mci/SoundServer.h"
#include "tests/support/DeviceCalls.h"
#include "StalledFolder.h"
#include "tests/support/ToneDetector.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <functional>
#include <optional>
#include <thread>

using namespace std::chrono_literals;

namespace {

const tembrolo::test::PcmFormat sinkFormat{44100, 2};

// How much the recorder asks the sink to hold at most. A sink holds no more than its most hurried client asks:
// the default keeps it at the recorder's, a slow recorder leaves it at the stream's own.
enum class Recorder { hurried, slow };

// Records the sink's monitor while `play` runs, and a little after; on the shared server, or the one at `server`.
std::vector<std::int16_t> recordSink(const std::function<void()>& play, const QByteArray& server = {},
                                     Recorder pace = Recorder::hurried)
{
    QTemporaryDir dir;
    const auto recording = dir.filePath("sink.raw");
    QProcess recorder;
    if (!server.isEmpty()) {
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert("PULSE_SERVER", QString::fromLocal8Bit(server));
        recorder.setProcessEnvironment(environment);
    }
    recorder.setStandardOutputFile(recording);
    const auto monitor = qEnvironmentVariable("TEMBROLO_SINK_MONITOR", QStringLiteral("nullsink.monitor"));
    const auto latency = QStringLiteral("--latency-msec=%1").arg(pace == Recorder::hurried ? 20 : 2000);
    recorder.start("parec", {latency, "-d", monitor, "--format=s16le", "--rate=44100",
                             "--channels=2", "--raw"});
    if (!recorder.waitForStarted())
        qFatal("parec did not start");
    // A fresh null sink renders in 2-second blocks until a low-latency stream is attached.
    std::this_thread::sleep_for(2500ms);
    play();
    std::this_thread::sleep_for(700ms);
    recorder.terminate();
    recorder.waitForFinished();
    return tembrolo::test::readS16le(recording.toStdString());
}

// A sound server of the test's own, so that it can be killed and brought back without disturbing others.
class PrivateSoundServer {
public:
    enum class Log { normal, debug };
    explicit PrivateSoundServer(Log log = Log::normal) : log_(log) { start(); }
    ~PrivateSoundServer() { kill(); }
    QByteArray address() const { return "unix:" + QFile::encodeName(dir_.filePath("native")); }

    void start()
    {
        const auto path = [&](const char* name) { return dir_.filePath(QLatin1String(name)); };
        QDir(dir_.path()).mkpath("runtime");
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", dir_.path());
        environment.insert("XDG_RUNTIME_DIR", path("runtime"));
        environment.insert("PULSE_RUNTIME_PATH", path("runtime"));
        environment.insert("XDG_CONFIG_HOME", dir_.path());
        environment.insert("PULSE_STATE_PATH", path("runtime"));
        server_.setProcessEnvironment(environment);
        QStringList arguments{"-n", "--daemonize=no", "--system=no", "--use-pid-file=no", "--exit-idle-time=-1",
                              "--realtime=no", "--high-priority=no", "--log-target=file:" + path("pulse.log"),
                              "--load=module-native-protocol-unix auth-anonymous=1 socket=" + path("native"),
                              "--load=module-null-sink sink_name=nullsink", "--load=module-always-sink"};
        if (log_ == Log::debug)
            arguments << "--log-level=debug";
        server_.start("pulseaudio", arguments);
        QProcess info;
        environment.insert("PULSE_SERVER", QString::fromLocal8Bit(address()));
        info.setProcessEnvironment(environment);
        for (int attempt = 0; attempt < 100; ++attempt) {
            info.start("pactl", {"info"});
            if (info.waitForFinished() && info.exitCode() == 0)
                return;
            std::this_thread::sleep_for(100ms);
        }
        qFatal("the private PulseAudio server did not start");
    }
    void kill()
    {
        server_.kill();
        server_.waitForFinished();
    }
    // What the server has logged so far.
    QByteArray log() const
    {
        QFile file(dir_.filePath(QStringLiteral("pulse.log")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // A server that stops answering without going away, as a hung one does.
    void freeze() { ::kill(pid(), SIGSTOP); }
    void thaw() { ::kill(pid(), SIGCONT); }
    pid_t pid() const { return pid_t(server_.processId()); }

private:
    const Log log_;
    QTemporaryDir dir_;
    QProcess server_;
};

// The tone itself (440 Hz at half scale) changes by at most 2π·440/44100·0.5 of full scale per sample.
const double toneStep = 2 * M_PI * 440.0 / 44100.0 * 0.5 * 32767;

// The monitor loses the first milliseconds of any new stream (the server rewinds the sink to mix it in at once, and
// a monitor cannot rewind; paplay's start is cut the same way), so the search for a cut begins after them.
int largestStepAfterTheFirstSound(const std::vector<std::int16_t>& samples)
{
    return tembrolo::test::largestStepAfterTheFirstSound(samples, sinkFormat, 50.0);
}

// The longest run of frames of pure silence between the first sound and the last, in milliseconds.
double longestSilenceWithinTheSound(const std::vector<std::int16_t>& samples)
{
    const auto silent = [&](std::size_t frame) { return samples[2 * frame] == 0 && samples[2 * frame + 1] == 0; };
    std::size_t first = 0;
    std::size_t last = samples.size() / 2;
    while (first < last && silent(first))
        ++first;
    while (last > first && silent(last - 1))
        --last;
    std::size_t longest = 0;
    std::size_t run = 0;
    for (auto frame = first; frame < last; ++frame) {
        run = silent(frame) ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return 1000.0 * double(longest) / sinkFormat.sampleRate;
}

// Points the device at another sound server while it lives; the shared one is back afterwards, also where a
// check fails on the way.
class SoundServerInUse {
public:
    explicit SoundServerInUse(const QByteArray& address) : shared_(qgetenv("PULSE_SERVER"))
    {
        qputenv("PULSE_SERVER", address);
    }
    ~SoundServerInUse() { qputenv("PULSE_SERVER", shared_); }
    SoundServerInUse(const SoundServerInUse&) = delete;
    SoundServerInUse& operator=(const SoundServerInUse&) = delete;

private:
    const QByteArray shared_;
};

// Stops a process while it lives; it goes on afterwards, also where a check fails on the way.
class Frozen {
public:
    explicit Frozen(pid_t pid) : pid_(pid) { ::kill(pid_, SIGSTOP); }
    ~Frozen() { ::kill(pid_, SIGCONT); }
    Frozen(const Frozen&) = delete;
    Frozen& operator=(const Frozen&) = delete;

private:
    const pid_t pid_;
};

// Makes the named calls on `device` in turn ("close" destroys it): each returns within 100 ms, close within a
// second, whatever the sound server is doing.
void expectCallsInTime(std::unique_ptr<mci::Device>& device, std::initializer_list<const char*> calls)
{
    using namespace std::string_view_literals;
    for (const std::string_view name : calls) {
        const auto took = tembrolo::test::timed([&] {
            if (name == "resume"sv)
                device->resume();
            else if (name == "pause"sv)
                device->pause();
            else if (name == "play"sv)
                device->play();
            else if (name == "stop"sv)
                device->stop();
            else if (name == "close"sv)
                device.reset();
            else
                QFAIL(qPrintable(QStringLiteral("no call %1").arg(QLatin1String(name))));
        });
        QVERIFY2(took < (name == "close"sv ? 1000ms : 100ms),
                 qPrintable(QStringLiteral("%1 took %2 ms").arg(QLatin1String(name)).arg(took.count())));
    }
}

// A 16-bit stereo WAV whose every frame tells its own index: the left channel its place within a block of
// 16384, the right its block. Both stay far from zero, so a frame scaled by a fade never reads as a frame of the
// file.
QByteArray numberedFramesWav(int frames)
{
    QByteArray data;
    for (int i = 0; i < frames; ++i) {
        const std::int16_t samples[] = {std::int16_t(8192 + i % 16384), std::int16_t(1000 * (i / 16384 + 1))};
        data.append(reinterpret_cast<const char*>(samples), sizeof(samples));
    }
    const auto u32 = [](std::uint32_t value) { return QByteArray(reinterpret_cast<const char*>(&value), 4); };
    const auto u16 = [](std::uint16_t value) { return QByteArray(reinterpret_cast<const char*>(&value), 2); };
    return "RIFF" + u32(36 + std::uint32_t(data.size())) + "WAVEfmt " + u32(16) + u16(1) + u16(2) + u32(44100) +
           u32(44100 * 4) + u16(4) + u16(16) + "data" + u32(std::uint32_t(data.size())) + data;
}

// The file's frame that a recorded frame of numberedFramesWav() is, exactly; -1 where it is none.
int frameIndexOf(std::int16_t left, std::int16_t right)
{
    if (left < 8192 || right < 1000 || right % 1000 != 0)
        return -1;
    return (left - 8192) + 16384 * (right / 1000 - 1);
}

// The runs of consecutive file frames in a recording of numberedFramesWav(): [first, last] of each.
std::vector<std::pair<int, int>> exactRuns(const std::vector<std::int16_t>& samples)
{
    std::vector<std::pair<int, int>> runs;
    for (std::size_t i = 0; i + 1 < samples.size(); i += 2) {
        const int index = frameIndexOf(samples[i], samples[i + 1]);
        if (index < 0)
            continue;
        if (!runs.empty() && runs.back().second + 1 == index)
            runs.back().second = index;
        else
            runs.push_back({index, index});
    }
    // Runs of a few frames are scaled frames that happen to read as some index.
    std::erase_if(runs, [](const auto& run) { return run.second - run.first < 100; });
    return runs;
}

// The server is PipeWire, which the device must play through natively (tests/pipewire/native.sh).
bool expectsNativePipeWire() { return qgetenv("TEMBROLO_EXPECTED_OUTPUT") == "pipewire"; }

}  // namespace

class DevicePulseTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void wholeToneIsHeardToItsEnd();
    void pauseSeekAndStopFadeWithoutAClick();
    void resumePlaysOnFromTheFrameThePauseLeftOff();
    void aShortPauseIsHeardWhereTheSinkHoldsWhatTheStreamAsks();
    void aFileStillBeingReadNeverRunsTheStreamDry();
    void playbackGoesOnWhenTheSoundServerComesBack();
    void openWorksOnceTheSoundServerIsBack();
    void aSinkThatIsNotThereIsSaidInRussian();
    void theFirstOpenPlaysThroughTheConnectionMadeInAdvance();
    void resumeAfterTheServerCameBackWhilePausedPlaysOn();
    void aResumeThatNeedsANewOutputWaitsOutAFrozenServer_data();
    void aResumeThatNeedsANewOutputWaitsOutAFrozenServer();
    void aServerGoneWhilePlayingPausesOnceTheGraceHasPassed();
    void aSoundServerThatStopsAnsweringHoldsNoCall();
    void aPipeWireDaemonThatStopsAnsweringHoldsNoCall();
    void theMixerShowsTheStreamByTheProgramAndTheFile();
    void eachChannelGoesToItsSpeaker_data();
    void eachChannelGoesToItsSpeaker();
};

void DevicePulseTest::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        QFAIL("PULSE_SERVER is not set: run the suite through scripts/test, which starts the sound server");
    if (expectsNativePipeWire() && qEnvironmentVariableIsEmpty("PIPEWIRE_REMOTE"))
        QFAIL("PIPEWIRE_REMOTE is not set: run the PipeWire cases through tests/pipewire/native.sh");
}

void DevicePulseTest::wholeToneIsHeardToItsEnd()
{
    mci::Device device;
    QSemaphore completed;
    device.setCompletionHandler([&] { completed.release(); });
    const auto samples = recordSink([&] {
        device.open(TEMBROLO_FIXTURES "/tone440.wav");
        device.play();
        QVERIFY(completed.tryAcquire(1, 10000));
    });
    const auto tone = tembrolo::test::scanTone(samples, sinkFormat, 440.0);
    QVERIFY2(tone.present(), "the 440 Hz tone was not found in the sink's recording");
    // Blocks overlap: a 2-second tone fills every block that starts within 2 s less one block of its start.
    // Less than that (by more than a block's rounding) means the end was cut off when the output closed.
    const double toneSeconds = double(tone.blocksWithTone * tone.hopFrames) / sinkFormat.sampleRate;
    QVERIFY2(toneSeconds >= 1.96 && toneSeconds <= 2.01, qPrintable(QString::number(toneSeconds)));
    QVERIFY(!tembrolo::test::scanTone(samples, sinkFormat, 1000.0).present());
}

void DevicePulseTest::pauseSeekAndStopFadeWithoutAClick()
{
    mci::Device device;
    const auto samples = recordSink([&] {
        device.open(TEMBROLO_FIXTURES "/tone440.wav");
        device.play();
        std::this_thread::sleep_for(400ms);
        device.pause();
        std::this_thread::sleep_for(300ms);
        device.resume();
        std::this_thread::sleep_for(300ms);
        device.seek(device.length() / 3 + 11);
        std::this_thread::sleep_for(300ms);
        device.stop();
    });
    QVERIFY(tembrolo::test::scanTone(samples, sinkFormat, 440.0).present());
    QVERIFY(tembrolo::test::isSilentTail(samples, sinkFormat, 500.0));
    const int largest = largestStepAfterTheFirstSound(samples);
    QVERIFY2(largest <= toneStep * 1.05 + 2, qPrintable(QStringLiteral("step %1, the tone's own %2").arg(largest).arg(toneStep)));
}

// Nothing hurries the sink here, so it holds what the stream asks of it ahead of the listener; a rewrite cannot
// reach that part, and the pause is heard after it. A pause shorter than that would not be heard at all. (An
// idle null sink takes 2-second blocks, and the stream's first half second at once: the pause comes once the
// sink has settled at the stream's pace.)
void DevicePulseTest::aShortPauseIsHeardWhereTheSinkHoldsWhatTheStreamAsks()
{
    mci::Device device;
    const auto samples = recordSink(
        [&] {
            device.open(TEMBROLO_FIXTURES "/tone6.wav");
            device.play();
            std::this_thread::sleep_for(2500ms);
            device.pause();
            std::this_thread::sleep_for(300ms);
            device.resume();
            std::this_thread::sleep_for(400ms);
            device.stop();
        },
        {}, Recorder::slow);
    QVERIFY(tembrolo::test::scanTone(samples, sinkFormat, 440.0).present());
    const double silence = longestSilenceWithinTheSound(samples);
    QVERIFY2(silence >= 250 && silence <= 350, qPrintable(QStringLiteral("%1 ms of silence").arg(silence)));
}

// The output starts with what the feeder has decoded by then: at 96 kHz two or three chunks of 4096 frames, 85 to
// 128 ms, less than the 200 ms the server plays before it asks for more. The feeder decodes the rest meanwhile (here
// 30 ms a read, as from a slow share, or as a busy machine schedules it). The server must never run out of the
// stream while the file plays: the silence it then plays is rewound away only as far as its sink has not played it
// yet, and with every core busy that left a gap or a splice where the next file began. The server's own log tells
// each time the stream ran dry.
void DevicePulseTest::aFileStillBeingReadNeverRunsTheStreamDry()
{
    if (expectsNativePipeWire())
        QSKIP("the PulseAudio server's log tells of underruns; PipeWire's stream pulls on its own");
    StalledFolder folder(QStringLiteral(TEMBROLO_FIXTURES));
    QVERIFY2(folder.isMounted(), qPrintable(folder.errorString()));
    PrivateSoundServer server(PrivateSoundServer::Log::debug);
    const SoundServerInUse inUse(server.address());
    {
        mci::Device device;
        folder.delay(30);
        device.open(folder.path("float-stereo-96000.wav").toStdString());
        device.play();
        QTRY_VERIFY_WITH_TIMEOUT(device.position() > device.length() / 2, 5000);
        QCOMPARE(device.mode(), mci::Mode::Playing);
    }
    const auto log = QString::fromLatin1(server.log());
    QVERIFY2(log.contains("Created input"), "the server's log tells nothing of the stream");
    const auto ranDry = log.count(QRegularExpression("(Implicit|Actual) underrun of 'float-stereo-96000.wav'"));
    QVERIFY2(ranDry == 0, qPrintable(QStringLiteral("the stream ran dry %1 times while the file played").arg(ranDry)));
}

void DevicePulseTest::resumePlaysOnFromTheFrameThePauseLeftOff()
{
    QTemporaryDir dir;
    const auto path = dir.filePath("numbered.wav");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(numberedFramesWav(3 * 44100));
    file.close();
    mci::Device device;
    QSemaphore completed;
    device.setCompletionHandler([&] { completed.release(); });
    std::int64_t pausedAt = -1;
    const auto samples = recordSink([&] {
        device.open(path.toStdString());
        device.play();
        std::this_thread::sleep_for(1000ms);
        device.pause();
        std::this_thread::sleep_for(300ms);
        pausedAt = device.position();
        device.resume();
        QVERIFY(completed.tryAcquire(1, 10000));
    });
    // Exact up to the frame before the pause's fade-out, and exact again from the last frame of the resume's
    // fade-in (whose gain is 1) to the end: between them, the fades' frames of the very same place.
    const auto runs = exactRuns(samples);
    QCOMPARE(runs.size(), std::size_t(2));
    const int rampFrames = 44100 / 200;
    const int pauseFrame = runs[0].second + 1;  // the fade-out's first frame
    QCOMPARE(runs[1].first, pauseFrame + rampFrames - 1);
    // The position told while paused is that frame; PipeWire's PulseAudio service was once seen to place the
    // rewrite two frames (45 µs) later than asked.
    QVERIFY2(std::abs(pauseFrame - int(pausedAt)) <= 2,
             qPrintable(QStringLiteral("paused at %1, heard up to %2").arg(pausedAt).arg(pauseFrame)));
    QCOMPARE(runs[1].second, 3 * 44100 - 1);
    QVERIFY2(runs[0].first < 44100 / 10, qPrintable(QString::number(runs[0].first)));  // the monitor's lost start
}

void DevicePulseTest::playbackGoesOnWhenTheSoundServerComesBack()
{
    PrivateSoundServer server;
    const SoundServerInUse inUse(server.address());
    {
        mci::Device device;
        QSemaphore completed;
        device.setCompletionHandler([&] { completed.release(); });
        device.open(TEMBROLO_FIXTURES "/tone440.wav");
        device.play();
        QTRY_VERIFY_WITH_TIMEOUT(device.position() > device.length() / 5, 5000);

        server.kill();
        std::this_thread::sleep_for(500ms);
        const auto held = device.position();
        std::this_thread::sleep_for(500ms);
        QCOMPARE(device.position(), held);  // nothing is played into a dead server
        QVERIFY(held < device.length());
        QCOMPARE(device.mode(), mci::Mode::Playing);

        server.start();
        QVERIFY(completed.tryAcquire(1, 10000));  // it went on from where it was, to the end
        QCOMPARE(device.position(), device.length());

        device.open(TEMBROLO_FIXTURES "/short.wav");  // and the next file plays too
        device.play();
        QVERIFY(completed.tryAcquire(1, 10000));
    }
}

void DevicePulseTest::openWorksOnceTheSoundServerIsBack()
{
    PrivateSoundServer server;
    const SoundServerInUse inUse(server.address());
    server.kill();
    {
        mci::Device device;
        QSemaphore completed;
        device.setCompletionHandler([&] { completed.release(); });
        // Said in Russian, naming no other way of output tried.
        const auto text = tembrolo::test::openFailure(device, TEMBROLO_FIXTURES "/short.wav");
        QVERIFY2(text.startsWith(QStringLiteral("Нет вывода звука: не удалось подключиться к звуковому серверу (")),
                 qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("ALSA")), qPrintable(text));
        server.start();
        device.open(TEMBROLO_FIXTURES "/short.wav");
        device.play();
        QVERIFY(completed.tryAcquire(1, 10000));
    }
}

void DevicePulseTest::aSinkThatIsNotThereIsSaidInRussian()
{
    // Where libpulse's clients are told to play (PULSE_SINK): the server has no such sink, which the play finds.
    qputenv("PULSE_SINK", "no-such-sink");
    const auto unset = qScopeGuard([] { qunsetenv("PULSE_SINK"); });
    QSemaphore failed;
    QString text;
    mci::Device device;
    device.setFailureHandler([&](const std::string& failure) {
        text = QString::fromStdString(failure);
        failed.release();
    });
    device.open(TEMBROLO_FIXTURES "/short.wav");
    device.play();
    // Tried again for the grace (a sink may yet appear, as a headset's does), then said why.
    QVERIFY(failed.tryAcquire(1, int(std::chrono::milliseconds(mci::soundServerGrace).count()) + 5000));
    QCOMPARE(text, QStringLiteral("Нет вывода звука: не удалось подключиться к звуковому серверу (нет такого объекта)"));
}

// How many clients this process has on the sound server PULSE_SERVER names.
int ownClientsOnTheServer()
{
    QProcess pactl;
    pactl.start("pactl", {"list", "clients"});
    if (!pactl.waitForFinished() || pactl.exitCode() != 0)
        return -1;
    const auto own = QStringLiteral("application.process.id = \"%1\"").arg(QCoreApplication::applicationPid());
    return int(QString::fromUtf8(pactl.readAllStandardOutput()).count(own));
}

void DevicePulseTest::theFirstOpenPlaysThroughTheConnectionMadeInAdvance()
{
    // As the program connects once its window is up: the open takes that connection instead of making another.
    PrivateSoundServer server;
    const SoundServerInUse inUse(server.address());
    mci::connectToSoundServerInAdvance();
    QTRY_COMPARE_WITH_TIMEOUT(ownClientsOnTheServer(), 1, 5000);
    mci::Device device;
    device.open(TEMBROLO_FIXTURES "/tone440.wav");
    device.play();
    QTRY_VERIFY_WITH_TIMEOUT(device.position() > 0, 5000);
    QCOMPARE(ownClientsOnTheServer(), 1);
}

void DevicePulseTest::resumeAfterTheServerCameBackWhilePausedPlaysOn()
{
    // The server dies while the paused output is still kept open: that output's loss must not be taken, after
    // the resume, for the loss of the new one, which would then be closed mid-wave and replaced.
    PrivateSoundServer server;
    const SoundServerInUse inUse(server.address());
    {
        mci::Device device;
        device.open(TEMBROLO_FIXTURES "/tone440.wav");
        device.play();
        QTRY_VERIFY_WITH_TIMEOUT(device.position() > device.length() / 10, 5000);
        device.pause();
        std::this_thread::sleep_for(100ms);
        server.kill();
        std::this_thread::sleep_for(500ms);  // the output, kept open while paused, sees the loss
        server.start();
        const auto samples = recordSink(
            [&] {
                device.resume();
                std::this_thread::sleep_for(600ms);
                device.pause();
            },
            server.address());
        QVERIFY(tembrolo::test::scanTone(samples, sinkFormat, 440.0).present());
        const int largest = largestStepAfterTheFirstSound(samples);
        QVERIFY2(largest <= toneStep * 1.05 + 2,
                 qPrintable(QStringLiteral("step %1, the tone's own %2").arg(largest).arg(toneStep)));
    }
}

void DevicePulseTest::aResumeThatNeedsANewOutputWaitsOutAFrozenServer_data()
{
    QTest::addColumn<std::chrono::milliseconds>("frozenFor");
    QTest::newRow("frozen 4 s, as a server that restarts") << std::chrono::milliseconds(4s);
    QTest::newRow("frozen past the grace") << std::chrono::milliseconds(mci::soundServerGrace + 3s);
}

void DevicePulseTest::aResumeThatNeedsANewOutputWaitsOutAFrozenServer()
{
    QFETCH(std::chrono::milliseconds, frozenFor);
    const bool pastTheGrace = frozenFor > mci::soundServerGrace;
    PrivateSoundServer server;
    const SoundServerInUse inUse(server.address());
    {
        mci::Device device;
        tembrolo::test::Endings endings(device);
        device.open(TEMBROLO_FIXTURES "/tone6.wav");
        device.play();
        QTRY_VERIFY_WITH_TIMEOUT(device.position() > 0, 5000);
        device.pause();
        std::this_thread::sleep_for(1500ms);  // the silent output is closed after 0.75 s
        const auto held = device.position();
        std::optional<QString> failure;
        const auto samples = recordSink(
            [&] {
                {
                    const Frozen frozen(server.pid());
                    device.resume();
                    if (pastTheGrace) {
                        failure = endings.next(frozenFor);
                        return;
                    }
                    std::this_thread::sleep_for(frozenFor);
                    QCOMPARE(device.mode(), mci::Mode::Playing);
                }
                QTRY_VERIFY_WITH_TIMEOUT(device.position() > held + device.format().sampleRate / 2, 10000);
            },
            server.address());
        if (QTest::currentTestFailed())
            return;
        if (!pastTheGrace) {
            QVERIFY2(tembrolo::test::scanTone(samples, sinkFormat, 440.0).present(), "nothing heard once it thawed");
            QCOMPARE(device.mode(), mci::Mode::Playing);
            QVERIFY(endings.noneWaiting());
            return;
        }
        QVERIFY2(failure.has_value(), "no failure while the server stayed frozen past the grace");
        QCOMPARE(*failure, QString::fromStdString(mci::ErrorText::noAudioOutput(
                               mci::ErrorText::soundServerSilent(int(mci::soundServerGrace.count())))));
        QCOMPARE(device.mode(), mci::Mode::Paused);
        QCOMPARE(device.position(), held);
        QVERIFY(!tembrolo::test::scanTone(samples, sinkFormat, 440.0).present());
        device.resume();  // tries again, and the server answers now
        QTRY_VERIFY_WITH_TIMEOUT(device.position() > held, 10000);
        QCOMPARE(device.mode(), mci::Mode::Playing);
        QVERIFY(endings.noneWaiting());
    }
}

void DevicePulseTest::aServerGoneWhilePlayingPausesOnceTheGraceHasPassed()
{
    PrivateSoundServer server;
    const SoundServerInUse inUse(server.address());
    {
        mci::Device device;
        tembrolo::test::Endings endings(device);
        device.open(TEMBROLO_FIXTURES "/tone6.wav");
        device.play();
        QTRY_VERIFY_WITH_TIMEOUT(device.position() > device.format().sampleRate / 2, 5000);
        server.kill();
        const auto killedAt = std::chrono::steady_clock::now();
        const auto failure = endings.next(mci::soundServerGrace + 10s);
        QVERIFY2(failure.has_value(), "still playing into no server past the grace");
        QVERIFY(std::chrono::steady_clock::now() - killedAt >= mci::soundServerGrace);
        QCOMPARE(*failure, QString::fromStdString(mci::ErrorText::noAudioOutput(
                               mci::ErrorText::soundServerGone(int(mci::soundServerGrace.count())))));
        QCOMPARE(device.mode(), mci::Mode::Paused);
        const auto held = device.position();
        QVERIFY(held > 0 && held < device.length());
        // Play tries again, and plays on from there once a server is up.
        server.start();
        device.play();
        QTRY_VERIFY_WITH_TIMEOUT(device.position() > held, 10000);
        QCOMPARE(device.mode(), mci::Mode::Playing);
        QVERIFY(endings.noneWaiting());
    }
}

void DevicePulseTest::aSoundServerThatStopsAnsweringHoldsNoCall()
{
    using tembrolo::test::timed;
    PrivateSoundServer server;
    const SoundServerInUse inUse(server.address());
    {
        // An open waits for a server that has stopped answering a few seconds, then says so.
        server.freeze();
        mci::Device device;
        QString text;
        const auto took = timed([&] { text = tembrolo::test::openFailure(device, TEMBROLO_FIXTURES "/tone440.wav"); });
        QCOMPARE(text, QString::fromStdString(mci::ErrorText::noAudioOutput(mci::ErrorText::soundServerSilent(5))));
        QVERIFY2(took < 6s, qPrintable(QStringLiteral("open took %1 ms").arg(took.count())));
        server.thaw();
    }
    {
        auto device = std::make_unique<mci::Device>();
        device->open(TEMBROLO_FIXTURES "/tone440.wav");
        device->play();
        QTRY_VERIFY_WITH_TIMEOUT(device->position() > 0, 5000);
        device->pause();
        std::this_thread::sleep_for(1500ms);  // the silent output is closed after 0.75 s

        server.freeze();
        // Resuming needs a new output, which a frozen server does not give: the calls return all the same.
        expectCallsInTime(device, {"resume", "pause", "play", "stop", "close"});
        server.thaw();
    }
    {
        // Frozen under an output that plays: the fade can no longer be heard out, nor the output closed.
        auto device = std::make_unique<mci::Device>();
        device->open(TEMBROLO_FIXTURES "/tone440.wav");
        device->play();
        QTRY_VERIFY_WITH_TIMEOUT(device->position() > 0, 5000);
        server.freeze();
        expectCallsInTime(device, {"pause", "resume", "stop", "play", "close"});
        server.thaw();
    }
}

// The PipeWire lane's daemon stops answering under the device's own PipeWire output, and before an open.
void DevicePulseTest::aPipeWireDaemonThatStopsAnsweringHoldsNoCall()
{
    if (!expectsNativePipeWire())
        QSKIP("for the device's own PipeWire output (tests/pipewire/native.sh)");
    const auto daemon = pid_t(qEnvironmentVariableIntValue("TEMBROLO_PIPEWIRE_PID"));
    QVERIFY2(daemon > 0, "TEMBROLO_PIPEWIRE_PID is not set: run the tests through scripts/test");
    {
        auto device = std::make_unique<mci::Device>();
        device->open(TEMBROLO_FIXTURES "/tone440.wav");
        device->play();
        QTRY_VERIFY_WITH_TIMEOUT(device->position() > 0, 5000);
        const Frozen frozen(daemon);
        expectCallsInTime(device, {"pause", "resume", "stop", "play", "close"});
    }
    {
        const Frozen frozen(daemon);
        mci::Device device;
        QString text;
        const auto took =
            tembrolo::test::timed([&] { text = tembrolo::test::openFailure(device, TEMBROLO_FIXTURES "/tone440.wav"); });
        QVERIFY2(text.startsWith(QStringLiteral("Нет вывода звука: ")), qPrintable(text));
        QVERIFY2(took < 6s, qPrintable(QStringLiteral("open took %1 ms").arg(took.count())));
    }
}

void DevicePulseTest::theMixerShowsTheStreamByTheProgramAndTheFile()
{
    mci::Device device;
    device.open(TEMBROLO_FIXTURES "/tone440.wav");
    device.play();
    QTRY_VERIFY_WITH_TIMEOUT(device.position() > 0, 5000);
    QProcess pactl;
    pactl.start("pactl", {"list", "sink-inputs"});
    QVERIFY(pactl.waitForFinished());
    const auto listed = QString::fromUtf8(pactl.readAllStandardOutput());
    for (const char* property : {"application.name = \"Tembrolo\"", "application.icon_name = \"tembrolo\"",
                                 "media.name = \"tone440.wav\"", "media.role = \"music\""})
        QVERIFY2(listed.contains(QLatin1String(property)), qPrintable(property + QStringLiteral(" not in:\n") + listed));
    if (!expectsNativePipeWire())
        return;
    // PipeWire's own view of the stream, in its own keys and spelling (the PulseAudio service translates them):
    // the device chose PipeWire's own output, not its PulseAudio service, which marks its streams' client.api.
    QProcess dump;
    dump.start("pw-dump", {"-N"});
    QVERIFY(dump.waitForFinished());
    QJsonObject stream;
    for (const auto object : QJsonDocument::fromJson(dump.readAllStandardOutput()).array()) {
        const auto props = object[QLatin1String("info")][QLatin1String("props")].toObject();
        if (props[QLatin1String("media.name")] == QLatin1String("tone440.wav"))
            stream = props;
    }
    QVERIFY2(!stream.isEmpty(), "no PipeWire node has media.name tone440.wav");
    const std::pair<const char*, const char*> expected[] = {{"application.name", "Tembrolo"},
                                                            {"application.icon-name", "tembrolo"},
                                                            {"media.role", "Music"},
                                                            {"media.category", "Playback"},
                                                            {"media.class", "Stream/Output/Audio"}};
    for (const auto& [key, value] : expected)
        QCOMPARE(stream[QLatin1String(key)].toString(), QString::fromLatin1(value));
    QCOMPARE_NE(stream[QLatin1String("client.api")].toString(), QStringLiteral("pipewire-pulse"));
}

void DevicePulseTest::eachChannelGoesToItsSpeaker_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("speakers");
    QTest::newRow("quad") << "pcm-s16-4ch-44100.wav" << "front-left,front-right,rear-left,rear-right";
    QTest::newRow("7.1") << "pcm-s16-8ch-8000.wav"
                         << "front-left,front-right,front-center,lfe,rear-left,rear-right,side-left,side-right";
}

// The server's map of the stream's channels, whichever output plays it (PipeWire's PulseAudio service lists its
// own clients' streams too).
void DevicePulseTest::eachChannelGoesToItsSpeaker()
{
    QFETCH(QString, file);
    QFETCH(QString, speakers);
    mci::Device device;
    device.open(QByteArray(TEMBROLO_FIXTURES "/" + file.toUtf8()).toStdString());
    device.play();
    QTRY_VERIFY_WITH_TIMEOUT(device.position() > 0, 5000);
    QProcess pactl;
    pactl.start("pactl", {"list", "sink-inputs"});
    QVERIFY(pactl.waitForFinished());
    const auto inputs = QString::fromUtf8(pactl.readAllStandardOutput()).split(QStringLiteral("Sink Input #"));
    const auto ours = std::find_if(inputs.begin(), inputs.end(), [&](const QString& input) {
        return input.contains(QStringLiteral("media.name = \"%1\"").arg(file));
    });
    QVERIFY2(ours != inputs.end(), qPrintable(QStringLiteral("no stream of %1 in:\n").arg(file) + inputs.join(QString())));
    const auto map = QRegularExpression(QStringLiteral("Channel Map: (\\S+)")).match(*ours);
    QVERIFY2(map.hasMatch(), qPrintable(*ours));
    QCOMPARE(map.captured(1), speakers);
}

QTEST_GUILESS_MAIN(DevicePulseTest)
#include "test_device_pulse.moc"
