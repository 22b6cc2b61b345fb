// The tone detector on synthesised signals: what it must find, what it must not, and where a tone starts.

#include "ToneDetector.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <fstream>
#include <numbers>

using namespace tembrolo::test;

namespace {

// Sample rate of every synthesised signal, also handed to the detector as PcmFormat::sampleRate;
// were the two to differ, a 440 Hz tone would be looked for at the wrong pitch.
constexpr int rate = 44100;

// A stereo signal built from segments in order; every segment is `ms` long.
class Signal {
public:
    // The calls chain on a temporary: each segment method returns the same object, and samples()
    // hands out an implicitly shared list that outlives it.
    explicit Signal(int channels = 2) : m_channels(channels) {}

    // Tone levels are peak levels: -12 dBFS gives an amplitude of about 8231, and an RMS some 3 dB
    // lower. Noise levels are RMS. A level of -1000 dBFS switches a part off, since its amplitude
    // rounds to 0 in every sample.
    Signal& tone(double frequency, double dbfs, double ms) { return add(ms, frequency, dbfs, -1000.0); }
    Signal& silence(double ms) { return add(ms, 0.0, -1000.0, -1000.0); }
    Signal& noise(double dbfs, double ms) { return add(ms, 0.0, -1000.0, dbfs); }
    Signal& toneInNoise(double frequency, double toneDbfs, double noiseDbfs, double ms)
    {
        return add(ms, frequency, toneDbfs, noiseDbfs);
    }

    QList<qint16> samples() const { return m_samples; }

private:
    // Appends one segment holding a sine plus uniform noise. The frame counter and the noise state
    // carry on from the segment before, so the same chain of calls yields the same samples on
    // every run.
    Signal& add(double ms, double frequency, double toneDbfs, double noiseDbfs)
    {
        const int frames = static_cast<int>(std::lround(ms * rate / 1000.0));
        const double toneAmplitude = 32767.0 * std::pow(10.0, toneDbfs / 20.0);
        // Uniform noise in [-a, a] has RMS a/√3.
        const double noiseAmplitude = 32767.0 * std::pow(10.0, noiseDbfs / 20.0) * std::sqrt(3.0);
        for (int i = 0; i < frames; ++i, ++m_frame) {
            double v = toneAmplitude * std::sin(2.0 * std::numbers::pi * frequency * m_frame / rate);
            // A linear congruential generator, wrapping at 32 bits. Its low bits repeat after
            // short periods, so the shift drops 8 of them; the other 24 are scaled to [-1, 1).
            m_seed = m_seed * 1103515245u + 12345u;
            v += noiseAmplitude * ((m_seed >> 8) / double(1u << 24) * 2.0 - 1.0);
            // Every channel gets the same value. The clamp comes before the cast, so a sum beyond
            // full scale flattens at the limit instead of wrapping round to the opposite sign.
            for (int c = 0; c < m_channels; ++c)
                m_samples.append(static_cast<qint16>(std::clamp(std::lround(v), -32768L, 32767L)));
        }
        return *this;
    }

    int m_channels;
    long m_frame = 0;
    std::uint32_t m_seed = 1;
    QList<qint16> m_samples;
};

// Borrows the list's storage without copying, so the list must outlive the span and stay
// unmodified meanwhile.
std::span<const std::int16_t> view(const QList<qint16>& samples)
{
    return {samples.constData(), static_cast<std::size_t>(samples.size())};
}

// Rounds just as Signal::add does, so an expected position matches the synthesised one: 500 ms is
// frame 22050.
std::size_t frameAt(double ms) { return static_cast<std::size_t>(std::lround(ms * rate / 1000.0)); }

}  // namespace

class TestToneDetector : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs each slot once per row of the _data slot that bears its name.
    void findsToneOrNot_data();
    void findsToneOrNot();
    void locatesTone_data();
    void locatesTone();
    void judgesSilentTail_data();
    void judgesSilentTail();
    void readsRawFile();
    void namesMissingFile();
};

void TestToneDetector::findsToneOrNot_data()
{
    QTest::addColumn<QList<qint16>>("samples");
    QTest::addColumn<int>("channels");
    QTest::addColumn<double>("frequency");
    QTest::addColumn<bool>("present");

    QTest::newRow("440 Hz tone") << Signal().tone(440, -12, 500).samples() << 2 << 440.0 << true;
    QTest::newRow("tone between bins") << Signal().tone(1234.5, -12, 500).samples() << 2 << 1234.5 << true;
    QTest::newRow("mono tone") << Signal(1).tone(440, -12, 500).samples() << 1 << 440.0 << true;
    // The tone's RMS is about -15 dBFS against noise at -30, so it holds roughly 97 % of the
    // energy, well over the default minToneShare of 0.5.
    QTest::newRow("tone under noise") << Signal().toneInNoise(440, -12, -30, 500).samples() << 2 << 440.0 << true;
    QTest::newRow("octave above") << Signal().tone(880, -12, 500).samples() << 2 << 440.0 << false;
    // 150 Hz is three of the 50 Hz bins that a 20 ms block gives. A Hann window's main lobe ends
    // two bins from its centre, so only weak side lobes reach the frequency searched for. The next
    // row tests the same distance from the other side.
    QTest::newRow("neighbour 150 Hz off") << Signal().tone(590, -12, 500).samples() << 2 << 440.0 << false;
    QTest::newRow("low neighbour") << Signal().tone(440, -12, 500).samples() << 2 << 290.0 << false;
    QTest::newRow("digital silence") << Signal().silence(500).samples() << 2 << 440.0 << false;
    // At -20 dBFS the noise is far above the -50 dBFS level floor, so it must be rejected by its
    // spectrum and not for being quiet.
    QTest::newRow("noise only") << Signal().noise(-20, 500).samples() << 2 << 440.0 << false;
    QTest::newRow("tone drowned in noise") << Signal().toneInNoise(440, -30, -12, 500).samples() << 2 << 440.0
                                           << false;
    // The reverse case: the spectrum is that of a tone, but the level lies under the floor.
    QTest::newRow("below the level floor") << Signal().tone(440, -70, 500).samples() << 2 << 440.0 << false;
    // 10 ms is 441 frames, half of the default 882-frame block, so not even one block can be
    // filled.
    QTest::newRow("shorter than one block") << Signal().tone(440, -12, 10).samples() << 2 << 440.0 << false;
}

void TestToneDetector::findsToneOrNot()
{
    QFETCH(QList<qint16>, samples);
    QFETCH(int, channels);
    QFETCH(double, frequency);
    QFETCH(bool, present);

    const ToneScan scan = scanTone(view(samples), {rate, channels}, frequency);
    // QCOMPARE leaves the function on a mismatch, so firstFrame is dereferenced below only when it
    // holds a value.
    QCOMPARE(scan.present(), present);
    if (present) {
        QCOMPARE(*scan.firstFrame, 0u);
        // The tone fills the whole signal, so a single missed block is a failure too.
        QCOMPARE(scan.blocksWithTone, scan.blocks);
    } else {
        QCOMPARE(scan.blocksWithTone, 0u);
    }
}

void TestToneDetector::locatesTone_data()
{
    QTest::addColumn<QList<qint16>>("samples");
    QTest::addColumn<double>("onsetMs");
    QTest::addColumn<double>("lengthMs");

    QTest::newRow("after silence") << Signal().silence(500).tone(440, -12, 300).samples() << 500.0 << 300.0;
    QTest::newRow("after another tone") << Signal().tone(880, -12, 250).tone(440, -12, 300).samples() << 250.0
                                        << 300.0;
    // The noise runs on under the tone, and at -40 dBFS it passes the level floor. The onset must
    // therefore come from the change in spectrum, not from a jump out of silence.
    QTest::newRow("after noise") << Signal().noise(-40, 730).toneInNoise(440, -12, -40, 300).samples() << 730.0
                                 << 300.0;
    QTest::newRow("between silences") << Signal().silence(200).tone(440, -12, 1000).silence(400).samples()
                                      << 200.0 << 1000.0;
}

void TestToneDetector::locatesTone()
{
    QFETCH(QList<qint16>, samples);
    QFETCH(double, onsetMs);
    QFETCH(double, lengthMs);

    const ToneScan scan = scanTone(view(samples), {rate, 2}, 440.0);
    QVERIFY(scan.present());
    // A block counts once the tone fills enough of it: the start falls within one block before the onset.
    const std::size_t onset = frameAt(onsetMs), block = frameAt(ToneOptions{}.blockMs);
    // For an onset at frame 22050 and a block of 882, first frames 21168 to 22050 pass. The block
    // is added on the left rather than subtracted from the onset because unsigned values would
    // wrap below zero.
    QVERIFY2(*scan.firstFrame <= onset && *scan.firstFrame + block >= onset,
             qPrintable(QString("tone found at frame %1, starts at %2").arg(*scan.firstFrame).arg(onset)));
    // Its length, to within a block at each end.
    const std::size_t length = frameAt(lengthMs);
    // For 300 ms, which is 13230 frames, totals from 12348 to 14112 pass.
    QVERIFY2(scan.framesWithTone() + block >= length && scan.framesWithTone() <= length + block,
             qPrintable(QString("tone lasts %1 frames, found in %2").arg(length).arg(scan.framesWithTone())));
}

void TestToneDetector::judgesSilentTail_data()
{
    QTest::addColumn<QList<qint16>>("samples");
    QTest::addColumn<double>("lastMs");
    QTest::addColumn<bool>("silent");

    QTest::newRow("tone then long silence") << Signal().tone(440, -12, 300).silence(300).samples() << 250.0 << true;
    // The last 250 ms reach back over the 100 ms of silence into 150 ms of tone, so their RMS
    // stays far above the -60 dBFS default limit.
    QTest::newRow("tone then short silence") << Signal().tone(440, -12, 300).silence(100).samples() << 250.0
                                             << false;
    QTest::newRow("faint hiss") << Signal().noise(-75, 400).samples() << 250.0 << true;
    QTest::newRow("audible hiss") << Signal().noise(-40, 400).samples() << 250.0 << false;
    // All samples are zero, yet the answer is no: 100 ms cannot show that 250 ms were silent.
    QTest::newRow("recording shorter than the span") << Signal().silence(100).samples() << 250.0 << false;
}

void TestToneDetector::judgesSilentTail()
{
    QFETCH(QList<qint16>, samples);
    QFETCH(double, lastMs);
    QFETCH(bool, silent);

    QCOMPARE(isSilentTail(view(samples), {rate, 2}, lastMs), silent);
}

void TestToneDetector::readsRawFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string file = dir.filePath("rec.raw").toStdString();
    {
        // Two samples, little-endian, and a byte of a third that a recording in progress may leave.
        std::ofstream out(file, std::ios::binary);
        const unsigned char bytes[] = {0x34, 0x12, 0xff, 0x80, 0x7f};
        out.write(reinterpret_cast<const char*>(bytes), sizeof bytes);
    }
    // The stream closed with its scope, so the bytes are in the file by now. 34 12 reads as 0x1234
    // and ff 80 as 0x80ff, which is 33023 - 65536 = -32513; the lone 7f yields no sample. The
    // outer parentheses keep the macro from splitting its argument at the comma.
    QCOMPARE(readS16le(file), (std::vector<std::int16_t>{0x1234, -32513}));
}

void TestToneDetector::namesMissingFile()
{
    try {
        readS16le("/nonexistent/recording.raw");
        QFAIL("reading a missing file did not throw");
    } catch (const std::runtime_error& error) {
        QVERIFY2(std::string_view(error.what()).find("/nonexistent/recording.raw") != std::string_view::npos,
                 error.what());
    }
}

QTEST_APPLESS_MAIN(TestToneDetector)
#include "test_tone_detector.moc"
