// The decoders behind openDecoder(), on fixtures made by tests/fixtures/make-fixtures.sh: frame counts, samples
// against the float reference each fixture was made from, seeks against a straight decode, and the refusals.
#include "mci/Decoder.h"
#include "mci/DeviceError.h"
#include "mci/ErrorText.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::int64_t kFixtureSeconds = 2;
constexpr int kMpegFrameSamples = 1152;

QString fixture(const QString& name) { return QStringLiteral(TEMBROLO_FIXTURES "/") + name; }

std::unique_ptr<mci::Decoder> open(const QString& name) { return mci::openDecoder(fixture(name).toStdString()); }

// Raw 32-bit float, little-endian, interleaved: read without any audio library.
std::vector<float> readReference(const QString& name)
{
    QFile file(fixture(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read the reference %s", qPrintable(file.fileName()));
    const QByteArray bytes = file.readAll();
    std::vector<float> samples(static_cast<std::size_t>(bytes.size()) / sizeof(float));
    std::memcpy(samples.data(), bytes.constData(), samples.size() * sizeof(float));
    return samples;
}

// Reads to the end in blocks of an odd size, so block and frame boundaries rarely meet.
std::vector<float> decodeAll(mci::Decoder& decoder)
{
    constexpr std::size_t block = 1000;
    const auto channels = static_cast<std::size_t>(decoder.format().channels);
    std::vector<float> samples;
    std::vector<float> buffer(block * channels);
    while (const std::size_t got = decoder.read(buffer.data(), block))
        samples.insert(samples.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got * channels));
    return samples;
}

double maxDifference(const float* a, const float* b, std::size_t count)
{
    double worst = 0;
    for (std::size_t i = 0; i < count; ++i)
        worst = std::max(worst, std::abs(static_cast<double>(a[i]) - b[i]));
    return worst;
}

// How `decoded` matches `reference`, the decoded audio `lagSamples` later: the least-squares gain between them
// (encoders may scale the level: LAME's CBR presets by 0.95, against clipping) and the SNR left after that gain.
struct Fit {
    double gain = 0;
    double snrDb = 0;
};

Fit fitToReference(const std::vector<float>& decoded, const std::vector<float>& reference, std::size_t lagSamples = 0)
{
    const std::size_t count = std::min(reference.size(), decoded.size() > lagSamples ? decoded.size() - lagSamples : 0);
    const float* d = decoded.data() + lagSamples;
    double crossed = 0;
    double signal = 0;
    for (std::size_t i = 0; i < count; ++i) {
        crossed += static_cast<double>(d[i]) * reference[i];
        signal += static_cast<double>(reference[i]) * reference[i];
    }
    const double gain = crossed / signal;
    double noise = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double error = d[i] - gain * reference[i];
        noise += error * error;
    }
    return {gain, 10 * std::log10(gain * gain * signal / std::max(noise, 1e-30))};
}

// The format tag of a WAV file's 'fmt ' chunk, where sox puts it: 1 PCM, 3 float, 0xFFFE extensible.
int wavFormatTag(const QString& name)
{
    QFile file(fixture(name));
    if (!file.open(QIODevice::ReadOnly) || !file.seek(20))
        return -1;
    const QByteArray tag = file.read(2);
    return tag.size() == 2 ? static_cast<unsigned char>(tag[0]) | static_cast<unsigned char>(tag[1]) << 8 : -1;
}

int openDescriptorCount()
{
    return static_cast<int>(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

// Takes every descriptor the process may open while it lives, under a limit lowered for the while.
class NoDescriptorLeft {
public:
    NoDescriptorLeft()
    {
        ::getrlimit(RLIMIT_NOFILE, &limit_);
        const rlimit lowered{std::min<rlim_t>(limit_.rlim_cur, 256), limit_.rlim_max};
        ::setrlimit(RLIMIT_NOFILE, &lowered);
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
            taken_.push_back(fd);
    }
    ~NoDescriptorLeft()
    {
        for (const int fd : taken_)
            ::close(fd);
        ::setrlimit(RLIMIT_NOFILE, &limit_);
    }
    NoDescriptorLeft(const NoDescriptorLeft&) = delete;
    NoDescriptorLeft& operator=(const NoDescriptorLeft&) = delete;

private:
    rlimit limit_{};
    std::vector<int> taken_;
};

}  // namespace

class TestDecoders : public QObject {
    Q_OBJECT

private slots:
    void pcmMatchesReference_data();
    void pcmMatchesReference();
    void lossyMatchesReference_data();
    void lossyMatchesReference();
    void mp3WithoutXingIsScannedToItsEnd_data();
    void mp3WithoutXingIsScannedToItsEnd();
    void seeksAreSampleExact_data();
    void seeksAreSampleExact();
    void streamThatCannotSeekStartsAgain();
    void damagedMp3PlaysUpToTheDamage_data();
    void damagedMp3PlaysUpToTheDamage();
    void lengthEndsWhereTheAudioDoes_data();
    void lengthEndsWhereTheAudioDoes();
    void lengthMissingFromTheHeaderIsCounted_data();
    void lengthMissingFromTheHeaderIsCounted();
    void tagsAreRead_data();
    void tagsAreRead();
    void badInputsAreRefused_data();
    void badInputsAreRefused();
    void decoderClosesItsFile_data();
    void decoderClosesItsFile();
    void aFileThatFindsNoDescriptorLeftSaysSoInRussian();
};

void TestDecoders::pcmMatchesReference_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("bits");       // of the integer samples; 0 for float
    QTest::addColumn<int>("formatTag");  // the WAV header the fixture must have; 0 for other containers
    QTest::addColumn<double>("seconds");

    const auto row = [](const char* file, const char* reference, int rate, int channels, int bits, int formatTag,
                        double seconds = kFixtureSeconds) {
        QTest::newRow(file) << file << reference << rate << channels << bits << formatTag << seconds;
    };
    row("pcm-u8-mono-8000.wav", "ref-8000-1.f32", 8000, 1, 8, 1);
    row("pcm-s16-mono-11025.wav", "ref-11025-1.f32", 11025, 1, 16, 1);
    row("pcm-s16-stereo-22050.wav", "ref-22050-2.f32", 22050, 2, 16, 1);
    row("pcm-s16-stereo-44100.wav", "ref-44100-2.f32", 44100, 2, 16, 1);
    row("pcm-s16-stereo-44100.wave", "ref-44100-2.f32", 44100, 2, 16, 1);
    row("UPPER-CASE.WAV", "ref-44100-2.f32", 44100, 2, 16, 1);
    row("pcm-s16-4ch-44100.wav", "ref-44100-4.f32", 44100, 4, 16, 0xFFFE);
    row("pcm-s16-8ch-8000.wav", "ref-8000-8.f32", 8000, 8, 16, 0xFFFE);
    // The 11025 Hz file with only its rate changed, to the lowest and the highest the device plays.
    row("pcm-s16-mono-1hz.wav", "ref-11025-1.f32", 1, 1, 16, 1, 2 * 11025.0);
    row("pcm-s16-mono-384000.wav", "ref-11025-1.f32", 384000, 1, 16, 1, 2 * 11025.0 / 384000);
    row("pcm-s24-stereo-48000.wav", "ref-48000-2.f32", 48000, 2, 24, 0xFFFE);
    row("pcm-s24-stereo-48000-plain.wav", "ref-48000-2.f32", 48000, 2, 24, 1);
    row("pcm-s32-mono-96000.wav", "ref-96000-1.f32", 96000, 1, 32, 0xFFFE);
    row("float-mono-44100.wav", "ref-44100-1.f32", 44100, 1, 0, 3);
    row("float-stereo-96000.wav", "ref-96000-2.f32", 96000, 2, 0, 3);
    row("tone440.wav", "tone440.f32", 44100, 2, 16, 1);
    row("short.wav", "short.f32", 44100, 2, 16, 1, 0.25);
    row("flac-s16-stereo-44100.flac", "ref-44100-2.f32", 44100, 2, 16, 0);
    row("flac-s24-mono-96000.flac", "ref-96000-1.f32", 96000, 1, 24, 0);
    row("aiff-s16-stereo-44100.aiff", "ref-44100-2.f32", 44100, 2, 16, 0);
    row("aiff-s16-stereo-44100.aif", "ref-44100-2.f32", 44100, 2, 16, 0);
}

void TestDecoders::pcmMatchesReference()
{
    QFETCH(QString, file);
    QFETCH(QString, reference);
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(int, bits);
    QFETCH(int, formatTag);
    QFETCH(double, seconds);

    if (formatTag != 0)
        QCOMPARE(wavFormatTag(file), formatTag);
    const std::int64_t frames = std::llround(seconds * rate);
    const auto expected = readReference(reference);
    QCOMPARE(expected.size(), static_cast<std::size_t>(frames * channels));

    const auto decoder = open(file);
    QCOMPARE(decoder->format(), (mci::AudioFormat{rate, channels}));
    QCOMPARE(decoder->lengthFrames(), frames);
    const auto decoded = decodeAll(*decoder);
    QCOMPARE(decoded.size(), expected.size());
    // Integer samples are the reference rounded to the nearest step: within one step of it.
    const double step = bits > 0 ? std::ldexp(1.0, 1 - bits) : 0.0;
    QCOMPARE_LE(maxDifference(decoded.data(), expected.data(), expected.size()), step);
    std::vector<float> pastTheEnd(static_cast<std::size_t>(channels));
    QCOMPARE(decoder->read(pastTheEnd.data(), 1), std::size_t{0});
}

void TestDecoders::lossyMatchesReference_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<int>("rate");
    QTest::addColumn<double>("minSnrDb");

    // Gapless: the decoded audio lines up with the source sample for sample, so the SNR needs no alignment;
    // one sample off, the 5.2 kHz tone alone brings it under 10 dB.
    QTest::newRow("MP3 CBR, Info tag") << "mp3-cbr.mp3" << "ref-44100-2.f32" << 44100 << 40.0;
    QTest::newRow("MP3 VBR, Xing tag") << "mp3-vbr-xing.mp3" << "ref-44100-2.f32" << 44100 << 40.0;
    QTest::newRow("MP3, 200 kB ID3v2 tag") << "mp3-id3v2-200k.mp3" << "ref-44100-2.f32" << 44100 << 40.0;
    QTest::newRow("MP3, junk before the audio") << "mp3-junk-before.mp3" << "ref-44100-2.f32" << 44100 << 40.0;
    QTest::newRow("MP3, upper-case name") << "UPPER-CASE.MP3" << "ref-44100-2.f32" << 44100 << 40.0;
    QTest::newRow("MP3, 440 Hz tone") << "tone440.mp3" << "tone440.f32" << 44100 << 40.0;
    QTest::newRow("MP3 in WAV, LAME tag") << "mp3-in-wav-info-tag.wav" << "ref-44100-2.f32" << 44100 << 40.0;
    QTest::newRow("Ogg Vorbis") << "vorbis-stereo-44100.ogg" << "ref-44100-2.f32" << 44100 << 32.0;
    QTest::newRow("Ogg Vorbis, .oga") << "vorbis-stereo-44100.oga" << "ref-44100-2.f32" << 44100 << 32.0;
    // opusenc resamples to 48 kHz.
    QTest::newRow("Opus") << "opus-stereo-48000.opus" << "opus-reference-48000.f32" << 48000 << 32.0;
}

void TestDecoders::lossyMatchesReference()
{
    QFETCH(QString, file);
    QFETCH(QString, reference);
    QFETCH(int, rate);
    QFETCH(double, minSnrDb);

    const auto expected = readReference(reference);
    const auto decoder = open(file);
    QCOMPARE(decoder->format(), (mci::AudioFormat{rate, 2}));
    QCOMPARE(decoder->lengthFrames(), kFixtureSeconds * rate);
    const auto decoded = decodeAll(*decoder);
    QCOMPARE(decoded.size(), expected.size());
    const Fit fit = fitToReference(decoded, expected);
    QCOMPARE_GE(fit.gain, 0.9);
    QCOMPARE_LE(fit.gain, 1.1);
    QVERIFY2(fit.snrDb >= minSnrDb, qPrintable(QStringLiteral("SNR %1 dB").arg(fit.snrDb, 0, 'f', 1)));
}

void TestDecoders::mp3WithoutXingIsScannedToItsEnd_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("formatTag");  // the WAV header the fixture must have; 0 for MP3

    QTest::newRow("MP3 VBR") << "mp3-vbr-noxing.mp3" << 0;
    // libsndfile takes its length from the file's size: 397 frames more than it holds.
    QTest::newRow("MP3 CBR in WAV") << "mp3-in-wav.wav" << 0x55;
}

void TestDecoders::mp3WithoutXingIsScannedToItsEnd()
{
    QFETCH(QString, file);
    QFETCH(int, formatTag);

    // With no Xing/LAME tag nothing tells the encoder's delay and padding: the stream is all its frames, and
    // without a full scan its length would be guessed from the first frame's bitrate.
    if (formatTag != 0)
        QCOMPARE(wavFormatTag(file), formatTag);
    const auto expected = readReference(QStringLiteral("ref-44100-2.f32"));
    const std::int64_t sourceFrames = kFixtureSeconds * 44100;
    const auto decoder = open(file);
    QCOMPARE(decoder->format(), (mci::AudioFormat{44100, 2}));
    const std::int64_t length = decoder->lengthFrames();
    QCOMPARE_GE(length, sourceFrames);
    QCOMPARE_LT(length, sourceFrames + 2 * kMpegFrameSamples);
    QCOMPARE(length % kMpegFrameSamples, 0);
    const auto decoded = decodeAll(*decoder);
    QCOMPARE(static_cast<std::int64_t>(decoded.size() / 2), length);

    Fit best;
    for (std::int64_t lag = 0; lag <= length - sourceFrames; ++lag) {
        const Fit fit = fitToReference(decoded, expected, static_cast<std::size_t>(lag * 2));
        if (fit.snrDb > best.snrDb)
            best = fit;
    }
    QCOMPARE_GE(best.gain, 0.9);
    QCOMPARE_LE(best.gain, 1.1);
    QCOMPARE_GE(best.snrDb, 40.0);
}

void TestDecoders::seeksAreSampleExact_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<double>("tolerance");

    QTest::newRow("WAV 16-bit") << "pcm-s16-stereo-44100.wav" << 0.0;
    QTest::newRow("WAV 8-bit mono") << "pcm-u8-mono-8000.wav" << 0.0;
    QTest::newRow("WAV 24-bit, extensible") << "pcm-s24-stereo-48000.wav" << 0.0;
    QTest::newRow("FLAC") << "flac-s16-stereo-44100.flac" << 0.0;
    QTest::newRow("MP3 CBR") << "mp3-cbr.mp3" << 0.0;
    QTest::newRow("MP3 VBR, Xing") << "mp3-vbr-xing.mp3" << 0.0;
    QTest::newRow("MP3 VBR, no Xing") << "mp3-vbr-noxing.mp3" << 0.0;
    QTest::newRow("MP3, 200 kB ID3v2 tag") << "mp3-id3v2-200k.mp3" << 0.0;
    // The Opus decoder restarts a little before the target and converges to within float rounding.
    QTest::newRow("Opus") << "opus-stereo-48000.opus" << 1e-6;
    // In random order: libsndfile's Vorbis seek goes wrong from where an earlier read left off.
    QTest::newRow("Ogg Vorbis") << "vorbis-stereo-44100.ogg" << 0.0;
}

void TestDecoders::seeksAreSampleExact()
{
    QFETCH(QString, file);
    QFETCH(double, tolerance);

    const auto decoder = open(file);
    const auto channels = static_cast<std::size_t>(decoder->format().channels);
    const std::int64_t length = decoder->lengthFrames();
    const auto whole = decodeAll(*decoder);
    QCOMPARE(static_cast<std::int64_t>(whole.size() / channels), length);

    constexpr std::size_t block = 1500;
    std::vector<float> buffer(block * channels);
    std::vector<std::int64_t> targets{0, length - 1, length, 1, kMpegFrameSamples - 1, kMpegFrameSamples};
    QRandomGenerator random(20240611);
    for (int i = 0; i < 40; ++i)
        targets.push_back(static_cast<std::int64_t>(random.bounded(static_cast<quint64>(length))));
    for (const std::int64_t frame : targets) {
        decoder->seek(frame);
        const std::size_t got = decoder->read(buffer.data(), block);
        const auto expectedFrames = static_cast<std::size_t>(std::min<std::int64_t>(block, length - frame));
        QCOMPARE(got, expectedFrames);
        const double difference = maxDifference(buffer.data(), whole.data() + frame * channels, got * channels);
        QVERIFY2(difference <= tolerance,
                 qPrintable(QStringLiteral("after a seek to frame %1: off by %2").arg(frame).arg(difference)));
    }
}

void TestDecoders::streamThatCannotSeekStartsAgain()
{
    // GSM 6.10: libsndfile reads it only from the start. A copy, renamed once open, and a different file put
    // under its old name: going back to the start must read the file that was opened.
    QCOMPARE(wavFormatTag(QStringLiteral("gsm-mono-8000.wav")), 0x31);
    const QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString opened = folder.filePath(QStringLiteral("gsm.wav"));
    QVERIFY(QFile::copy(fixture(QStringLiteral("gsm-mono-8000.wav")), opened));
    const int descriptorsBefore = openDescriptorCount();
    const auto decoder = mci::openDecoder(opened.toStdString());
    QVERIFY(QFile::rename(opened, folder.filePath(QStringLiteral("renamed.wav"))));
    QVERIFY(QFile::copy(fixture(QStringLiteral("pcm-u8-mono-8000.wav")), opened));

    QVERIFY(!decoder->canSeek());
    QCOMPARE(decoder->format(), (mci::AudioFormat{8000, 1}));
    QCOMPARE(decoder->lengthFrames(), kFixtureSeconds * 8000);
    const auto whole = decodeAll(*decoder);
    QCOMPARE(static_cast<std::int64_t>(whole.size()), decoder->lengthFrames());
    QVERIFY(std::any_of(whole.begin(), whole.end(), [](float sample) { return std::abs(sample) > 0.1f; }));

    decoder->seek(0);
    QCOMPARE(decodeAll(*decoder), whole);

    // A seek anywhere else is refused, and reading goes on where it was.
    decoder->seek(0);
    constexpr std::size_t block = 1000;
    std::vector<float> buffer(block);
    QCOMPARE(decoder->read(buffer.data(), block), block);
    const auto refusal = QString::fromStdString(mci::ErrorText::cannotSeek(opened.toStdString()));
    for (const std::int64_t frame : {std::int64_t{1}, std::int64_t{500}, decoder->lengthFrames() / 2,
                                     decoder->lengthFrames() - 1, decoder->lengthFrames()}) {
        try {
            decoder->seek(frame);
            QFAIL(qPrintable(QStringLiteral("sought to frame %1").arg(frame)));
        } catch (const mci::DeviceError& error) {
            QCOMPARE(QString::fromStdString(error.what()), refusal);
        }
    }
    QCOMPARE(decoder->read(buffer.data(), block), block);
    QVERIFY(std::equal(buffer.begin(), buffer.end(), whole.begin() + block));
    QCOMPARE(openDescriptorCount(), descriptorsBefore + 1);
}

void TestDecoders::damagedMp3PlaysUpToTheDamage_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("intact");
    QTest::addColumn<bool>("lengthKnownAtOpen");
    // The Info tag records more bytes than the file holds, so the file is scanned for its length.
    QTest::newRow("first half only") << "truncated.mp3" << "mp3-cbr.mp3" << true;
    QTest::newRow("6 s tone, first half only") << "tone6-first-half.mp3" << "tone6.mp3" << true;
    // The size is intact, so the tag's length is believed: only reading up to the damage can find it.
    QTest::newRow("3 kB of junk at a third") << "damaged-mid.mp3" << "mp3-cbr.mp3" << false;
}

void TestDecoders::damagedMp3PlaysUpToTheDamage()
{
    QFETCH(QString, file);
    QFETCH(QString, intact);
    QFETCH(bool, lengthKnownAtOpen);

    const auto intactAudio = decodeAll(*open(intact));
    const auto intactFrames = static_cast<std::int64_t>(intactAudio.size() / 2);
    const auto decoder = open(file);
    const std::int64_t announced = decoder->lengthFrames();
    const auto decoded = decodeAll(*decoder);
    const auto length = static_cast<std::int64_t>(decoded.size() / 2);
    QCOMPARE_GT(length, 0);
    QCOMPARE_LT(length, intactFrames);
    QCOMPARE(announced, lengthKnownAtOpen ? length : intactFrames);
    // Once the end is found, the length is what played.
    QCOMPARE(decoder->lengthFrames(), length);
    float frame[2];
    QCOMPARE(decoder->read(frame, 1), std::size_t{0});
    QCOMPARE(decoder->read(frame, 1), std::size_t{0});
    // Up to the last whole frame before the damage, it is the intact file's audio, bit for bit. libmpg123 drops
    // gapless trimming for a stream shorter than its Info tag announces, so it may start with the encoder's and
    // decoder's delay (1105 frames here) before it.
    const auto matchesIntactAfter = [&](std::int64_t lead) {
        const auto count = static_cast<std::size_t>(length - lead - kMpegFrameSamples) * 2;
        return maxDifference(decoded.data() + lead * 2, intactAudio.data(), count) == 0.0;
    };
    std::int64_t lead = 0;
    while (lead <= 2 * kMpegFrameSamples && !matchesIntactAfter(lead))
        ++lead;
    QCOMPARE_LE(lead, 2 * kMpegFrameSamples);

    decoder->seek(0);
    QCOMPARE(decodeAll(*decoder).size(), decoded.size());
}

void TestDecoders::lengthEndsWhereTheAudioDoes_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("intact");  // the same audio, whole

    // Its header tells the whole length; libsndfile reads up to the last whole block.
    QTest::newRow("FLAC, first half only") << "flac-first-half.flac" << "flac-s16-stereo-44100.flac";
    // libsndfile believes the LAME tag's length and trims the encoder's delay, but libmpg123 keeps the frames
    // after it, up to the cut, untrimmed: 1105 frames fewer than all of them.
    QTest::newRow("MP3 in WAV, first half only") << "tone6-first-half-in-wav.wav" << "tone6.mp3";
}

void TestDecoders::lengthEndsWhereTheAudioDoes()
{
    QFETCH(QString, file);
    QFETCH(QString, intact);

    const auto expected = decodeAll(*open(intact));
    const auto decoder = open(file);
    const auto channels = static_cast<std::size_t>(decoder->format().channels);
    const std::int64_t announced = decoder->lengthFrames();
    const auto decoded = decodeAll(*decoder);
    const auto frames = static_cast<std::int64_t>(decoded.size() / channels);
    QCOMPARE_GT(frames, 0);
    QCOMPARE_LE(frames, announced);
    QCOMPARE_LT(decoded.size(), expected.size());
    QCOMPARE(maxDifference(decoded.data(), expected.data(), decoded.size()), 0.0);
    QCOMPARE(decoder->lengthFrames(), frames);
    std::vector<float> frame(channels);
    QCOMPARE(decoder->read(frame.data(), 1), std::size_t{0});

    decoder->seek(0);
    QCOMPARE(decodeAll(*decoder), decoded);
    QCOMPARE(decoder->lengthFrames(), frames);
}

void TestDecoders::lengthMissingFromTheHeaderIsCounted_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("intact");    // the same audio with its length known
    QTest::addColumn<bool>("whole");        // all of the intact audio is there

    QTest::newRow("FLAC encoded to a pipe") << "flac-streamed.flac" << "short.wav" << true;
    QTest::newRow("Ogg Vorbis, last page damaged") << "vorbis-last-page-damaged.ogg" << "vorbis-stereo-44100.ogg"
                                                   << false;
}

void TestDecoders::lengthMissingFromTheHeaderIsCounted()
{
    QFETCH(QString, file);
    QFETCH(QString, intact);
    QFETCH(bool, whole);

    const auto expected = decodeAll(*open(intact));
    const auto decoder = open(file);
    const auto channels = static_cast<std::size_t>(decoder->format().channels);
    const std::int64_t length = decoder->lengthFrames();
    const auto expectedFrames = static_cast<std::int64_t>(expected.size() / channels);
    if (whole)
        QCOMPARE(length, expectedFrames);
    QCOMPARE_GT(length, 0);
    QCOMPARE_LE(length, expectedFrames);

    const auto decoded = decodeAll(*decoder);
    QCOMPARE(static_cast<std::int64_t>(decoded.size() / channels), length);
    QCOMPARE(maxDifference(decoded.data(), expected.data(), decoded.size()), 0.0);
    // No audio past the counted length, wherever reading starts.
    std::vector<float> buffer(100 * channels);
    for (const std::int64_t frame : {length, length - 1, length - 50}) {
        decoder->seek(frame);
        QCOMPARE_LE(static_cast<std::int64_t>(decoder->read(buffer.data(), 100)), length - frame);
    }
    decoder->seek(0);
    QCOMPARE(decodeAll(*decoder).size(), decoded.size());
}

void TestDecoders::tagsAreRead_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("tags");  // title, artist, album
    QTest::newRow("ID3v2, UTF-16") << "mp3-id3v2-tags.mp3" << QStringList{"Песня", "Автор", "Альбом"};
    QTest::newRow("ID3v1 alone, Latin-1") << "mp3-id3v1-tags.mp3" << QStringList{"Café", "Artist", "Album"};
    QTest::newRow("Vorbis comments in FLAC") << "flac-tags.flac" << QStringList{"Песня", "Автор", "Альбом"};
    QTest::newRow("MP3 with none") << "mp3-cbr-no-tag.mp3" << QStringList{"", "", ""};
    QTest::newRow("WAV with none") << "pcm-s16-stereo-44100.wav" << QStringList{"", "", ""};
}

void TestDecoders::tagsAreRead()
{
    QFETCH(QString, name);
    QFETCH(QStringList, tags);
    const auto decoder = mci::openDecoder(fixture(name).toStdString());
    const mci::Tags read = decoder->tags();
    QCOMPARE((QStringList{QString::fromStdString(read.title), QString::fromStdString(read.artist),
                          QString::fromStdString(read.album)}),
             tags);
}

void TestDecoders::badInputsAreRefused_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expectedText");
    QTest::addColumn<bool>("refusedToRoot");

    const auto row = [](const char* name, const QString& path, const std::string& text, bool refusedToRoot = true) {
        QTest::newRow(name) << path << QString::fromStdString(text) << refusedToRoot;
    };
    const auto at = [](const char* name) { return fixture(QLatin1String(name)); };
    const auto text = [&](std::string (*errorText)(std::string_view), const char* name) {
        return errorText(at(name).toStdString());
    };
    namespace Text = mci::ErrorText;

    row("no file chosen", QString(), Text::noFileChosen());
    row("missing", at("missing.mp3"), text(Text::notFound, "missing.mp3"));
    row("missing folder", at("no-such-folder/x.wav"), text(Text::notFound, "no-such-folder/x.wav"));
    row("file as a folder", at("tone440.wav/x.mp3"), text(Text::notFound, "tone440.wav/x.mp3"));
    row("directory", at("folder.mp3"), text(Text::notRegularFile, "folder.mp3"));
    row("FIFO with no writer", at("fifo.mp3"), text(Text::notRegularFile, "fifo.mp3"));  // must not block
    row("endless device", QStringLiteral("/dev/zero"), Text::notRegularFile("/dev/zero"));
    row("no permission", at("no-permission.mp3"), text(Text::noPermission, "no-permission.mp3"), false);
    row("empty MP3", at("empty.mp3"), text(Text::empty, "empty.mp3"));
    row("empty WAV", at("empty.wav"), text(Text::empty, "empty.wav"));
    row("text named .mp3", at("text.mp3"), text(Text::damaged, "text.mp3"));
    row("random bytes named .mp3", at("random.mp3"), text(Text::damaged, "random.mp3"));
    row("random bytes named .wav", at("random.wav"), text(Text::damaged, "random.wav"));
    row("WAV named .mp3", at("wav-named.mp3"), text(Text::damaged, "wav-named.mp3"));
    row("MP3 named .wav", at("mp3-named.wav"), text(Text::damaged, "mp3-named.wav"));
    row("corrupt WAV header", at("corrupt-header.wav"), text(Text::damaged, "corrupt-header.wav"));
    row("WAV header, no audio", at("header-only.wav"), text(Text::empty, "header-only.wav"));
    row("WAV of no frames", at("no-frames.wav"), text(Text::empty, "no-frames.wav"));
    // Headers that claim more than the device plays; the buffers for them would be sized from the header.
    row("WAV at 2 GHz", at("rate-2ghz.wav"), text(Text::unsupportedType, "rate-2ghz.wav"));
    row("WAV at 384001 Hz", at("rate-384001.wav"), text(Text::unsupportedType, "rate-384001.wav"));
    row("WAV of 9 channels", at("channels-9.wav"), text(Text::unsupportedType, "channels-9.wav"));
    row("WAV of 256 channels", at("channels-256.wav"), text(Text::unsupportedType, "channels-256.wav"));
    row("WAV of 1024 channels", at("channels-1024.wav"), text(Text::unsupportedType, "channels-1024.wav"));
    // libsndfile itself refuses a rate of 0, as a malformed header.
    row("WAV at 0 Hz", at("rate-0.wav"), text(Text::damaged, "rate-0.wav"));
    row("unknown extension", at("unknown.xyz"), text(Text::unsupportedType, "unknown.xyz"));
    row("no extension", at("no-extension"), text(Text::unsupportedType, "no-extension"));
    row("name ending in a dot", at("trailing-dot."), text(Text::unsupportedType, "trailing-dot."));
}

void TestDecoders::badInputsAreRefused()
{
    QFETCH(QString, path);
    QFETCH(QString, expectedText);
    QFETCH(bool, refusedToRoot);

    if (!refusedToRoot && ::geteuid() == 0)
        QSKIP("root reads any file");
    const int descriptorsBefore = openDescriptorCount();
    try {
        mci::openDecoder(path.toStdString());
        QFAIL("opened");
    } catch (const mci::DeviceError& error) {
        QCOMPARE(QString::fromStdString(error.what()), expectedText);
    }
    QCOMPARE(openDescriptorCount(), descriptorsBefore);
}

void TestDecoders::decoderClosesItsFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("MP3") << "mp3-cbr.mp3";
    QTest::newRow("WAV") << "pcm-s16-stereo-44100.wav";
    QTest::newRow("WAV, GSM 6.10") << "gsm-mono-8000.wav";
    QTest::newRow("FLAC") << "flac-s16-stereo-44100.flac";
    QTest::newRow("Ogg Vorbis") << "vorbis-stereo-44100.ogg";
}

void TestDecoders::decoderClosesItsFile()
{
    QFETCH(QString, file);

    const int descriptorsBefore = openDescriptorCount();
    auto decoder = open(file);
    QCOMPARE(openDescriptorCount(), descriptorsBefore + 1);
    decoder.reset();
    QCOMPARE(openDescriptorCount(), descriptorsBefore);
}

void TestDecoders::aFileThatFindsNoDescriptorLeftSaysSoInRussian()
{
    QString text;
    {
        const NoDescriptorLeft none;
        try {
            open(QStringLiteral("tone440.wav"));
        } catch (const mci::DeviceError& error) {
            text = QString::fromUtf8(error.what());
        }
    }
    QCOMPARE(text, QStringLiteral("Не удалось прочитать файл «tone440.wav»: слишком много открытых файлов"));
}

QTEST_GUILESS_MAIN(TestDecoders)
#include "test_decoders.moc"
