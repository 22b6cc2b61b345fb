// MPRIS's microseconds against the device's frames, at the values a crafted file's length or any client's offset
// can take: the conversions are exact where the result fits and saturate where it does not, never overflow.
#include "MprisTime.h"

#include <QTest>

#include <cstdint>
#include <limits>

namespace {

constexpr auto highest = std::numeric_limits<std::int64_t>::max();
constexpr auto lowest = std::numeric_limits<std::int64_t>::min();

}  // namespace

// Each slot ending in _data fills a table, and Qt Test runs the slot of the same name once per
// row. QFETCH finds values by column name and type, so a renamed or retyped column must change in
// both slots.
class TestMprisTime : public QObject {
    Q_OBJECT

private slots:
    void microsecondsOfFrames_data()
    {
        QTest::addColumn<qint64>("frames");
        QTest::addColumn<int>("rate");
        QTest::addColumn<qint64>("microseconds");
        QTest::newRow("a second") << qint64(44100) << 44100 << qint64(1'000'000);
        // 1'000'000 / 44100 is about 22.7, and the fraction is dropped.
        QTest::newRow("a frame, rounded down") << qint64(1) << 44100 << qint64(22);
        // 2^62 frames are about 2^62 * 22.7 microseconds, beyond int64, so the result stops at the
        // maximum.
        QTest::newRow("2^62 frames saturate") << (qint64(1) << 62) << 44100 << qint64(highest);
        QTest::newRow("the largest length at 1 Hz") << qint64(highest) << 1 << qint64(highest);
        // A rate of 0 must give 0, not a division by zero.
        QTest::newRow("nothing open") << qint64(44100) << 0 << qint64(0);
    }
    void microsecondsOfFrames()
    {
        QFETCH(qint64, frames);
        QFETCH(int, rate);
        QFETCH(qint64, microseconds);
        // The cast gives both sides one type, as QCOMPARE needs: std::int64_t and qint64 can be
        // distinct types of the same width.
        QCOMPARE(qint64(mpris::microsecondsOf(frames, rate)), microseconds);
    }

    void framesOfMicroseconds_data()
    {
        QTest::addColumn<qint64>("microseconds");
        QTest::addColumn<int>("rate");
        QTest::addColumn<qint64>("frames");
        QTest::newRow("a second") << qint64(1'000'000) << 48000 << qint64(48000);
        // The result fits, though highest * 192000 does not fit in 64 bits: a plain int64 product
        // would overflow before the division.
        QTest::newRow("the largest offset at 192 kHz") << qint64(highest) << 192000 << qint64(1770887431076116954);
        // The exact quotient ends in 613.13, so negative values round toward zero; rounding down
        // would give 614.
        QTest::newRow("the lowest offset") << qint64(lowest) << 44100 << qint64(-406750706825295613);
        QTest::newRow("nothing open") << qint64(highest) << 0 << qint64(0);
    }
    void framesOfMicroseconds()
    {
        QFETCH(qint64, microseconds);
        QFETCH(int, rate);
        QFETCH(qint64, frames);
        QCOMPARE(qint64(mpris::framesOf(microseconds, rate)), frames);
    }

    void aSeekSaturates_data()
    {
        QTest::addColumn<qint64>("from");
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<qint64>("to");
        QTest::newRow("forward a second") << qint64(100) << qint64(1'000'000) << qint64(44200);
        // 100 - 44100 = -44000: the result may be negative, as the move does not stop at frame 0.
        QTest::newRow("back past the start") << qint64(100) << qint64(-1'000'000) << qint64(-44000);
        // The offset alone converts to about 4 * 10^17 frames, which fits; it is the addition to
        // the position that must saturate.
        QTest::newRow("forward past the end of int64") << qint64(highest - 10) << qint64(highest) << qint64(highest);
        QTest::newRow("back past the start of int64") << qint64(lowest + 10) << qint64(lowest) << qint64(lowest);
    }
    void aSeekSaturates()
    {
        QFETCH(qint64, from);
        QFETCH(qint64, offset);
        QFETCH(qint64, to);
        QCOMPARE(qint64(mpris::framesMovedBy(from, offset, 44100)), to);
    }
};

QTEST_GUILESS_MAIN(TestMprisTime)
#include "test_mpris_time.moc"
