// The media device through a real PulseAudio server (scripts/test starts one with a null sink):
// what it plays is recorded from the sink's monitor and searched for the file's tone.
#include "mci/Device.h"
#include "tests/support/ToneDetector.h"

#include <QProcess>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>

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
    void stopSilencesAtOnce();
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

void DevicePulseTest::stopSilencesAtOnce()
{
    mci::Device device;
    const auto samples = recordSink([&] {
        device.open(TEMBROLO_FIXTURES "/tone440.wav");
        device.play();
        std::this_thread::sleep_for(500ms);
        device.stop();
    });
    QVERIFY(tembrolo::test::scanTone(samples, sinkFormat, 440.0).present());
    QVERIFY(tembrolo::test::isSilentTail(samples, sinkFormat, 600.0));
}

QTEST_GUILESS_MAIN(DevicePulseTest)
#include "test_device_pulse.moc"
