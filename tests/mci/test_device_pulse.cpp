// The media device through a real PulseAudio server (scripts/test starts one with a null sink):
// what it plays is recorded from the sink's monitor and searched for the file's tone.
#include "mci/Device.h"
#include "tests/support/ToneDetector.h"

#include <QProcess>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <thread>

using namespace std::chrono_literals;

namespace {

const tembrolo::test::PcmFormat sinkFormat{44100, 2};

// Records the sink's monitor while `play` runs, and a little after.
std::vector<std::int16_t> recordSink(const std::function<void()>& play)
{
    QTemporaryDir dir;
    const auto recording = dir.filePath("sink.raw");
    QProcess recorder;
    recorder.setStandardOutputFile(recording);
    recorder.start("parec", {"--latency-msec=20", "-d", "nullsink.monitor", "--format=s16le", "--rate=44100",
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

}  // namespace

class DevicePulseTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void wholeToneIsHeardToItsEnd();
    void pauseSeekAndStopFadeWithoutAClick();
};

void DevicePulseTest::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        QFAIL("PULSE_SERVER is not set: run the suite through scripts/test, which starts the sound server");
    qunsetenv("SDL_AUDIODRIVER");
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
    QVERIFY2(toneSeconds >= 1.96 && toneSeconds <= 2.0, qPrintable(QString::number(toneSeconds)));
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
    // The tone itself (440 Hz at half scale) changes by at most 2π·440/44100·0.5 of full scale per sample.
    const double toneStep = 2 * M_PI * 440.0 / 44100.0 * 0.5 * 32767;
    // The monitor loses the first milliseconds of any new stream (the server rewinds the sink to mix it in at
    // once, and a monitor cannot rewind; paplay's start is cut the same way), so the check begins after them.
    const auto firstSound = std::size_t(std::find_if(samples.begin(), samples.end(), [](auto s) { return s != 0; }) -
                                        samples.begin());
    int largest = 0;
    for (std::size_t i = firstSound + 2 * 44100 / 20; i < samples.size(); ++i)
        largest = std::max(largest, std::abs(int(samples[i]) - int(samples[i - 2])));
    QVERIFY2(largest <= toneStep * 1.05 + 2, qPrintable(QStringLiteral("step %1, the tone's own %2").arg(largest).arg(toneStep)));
}

QTEST_GUILESS_MAIN(DevicePulseTest)
#include "test_device_pulse.moc"
