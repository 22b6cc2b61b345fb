// stallfs through StalledFolder: reads serve the source's exact bytes, wait at block() until release(), take
// the delay every time (no page cache answers them), fail with EIO at fail(), and the mount ends cleanly.

#include "StalledFolder.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

const QString fileName = QStringLiteral("share.bin");
// Larger than one FUSE read request (128 KiB), so a whole-file read is several of them.
constexpr qsizetype fileSize = 300 * 1024;

QByteArray readWhole(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return QByteArrayLiteral("cannot open ") + QFile::encodeName(path);
    return file.readAll();
}

std::future<QByteArray> readOnAnotherThread(const QString& path)
{
    return std::async(std::launch::async, readWhole, path);
}

bool isReady(const std::future<QByteArray>& read, std::chrono::milliseconds wait)
{
    return read.wait_for(wait) == std::future_status::ready;
}

}  // namespace

class TestStallfs : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void readsServeTheSourceBytes();
    void blockedReadsWaitForRelease();
    void delayedReadsTakeTheDelayEveryTime();
    void readsFailUntilRelease();
    void unmountIsClean_data();
    void unmountIsClean();

private:
    QTemporaryDir m_source;
    QByteArray m_bytes;
};

void TestStallfs::initTestCase()
{
    QVERIFY2(m_source.isValid(), qPrintable(m_source.errorString()));
    m_bytes.resize(fileSize);
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(m_bytes.data()), fileSize / sizeof(quint32));
    QFile file(m_source.filePath(fileName));
    QVERIFY2(file.open(QIODevice::WriteOnly) && file.write(m_bytes) == fileSize, qPrintable(file.fileName()));
}

void TestStallfs::readsServeTheSourceBytes()
{
    StalledFolder folder(m_source.path());
    QVERIFY2(folder.isMounted(), qPrintable(folder.errorString()));
    QCOMPARE(readWhole(folder.path(fileName)), m_bytes);
    QCOMPARE(QFileInfo(folder.path(fileName)).size(), fileSize);
    QFile writer(folder.path(fileName));
    QVERIFY2(!writer.open(QIODevice::WriteOnly | QIODevice::Append), "the mirror accepts writes");
}

void TestStallfs::blockedReadsWaitForRelease()
{
    // Declared before the folder: on a failure the folder's destructor releases the readers before their
    // futures wait for them.
    std::future<QByteArray> first, second;
    StalledFolder folder(m_source.path());
    QVERIFY2(folder.isMounted(), qPrintable(folder.errorString()));
    // Read once in full, so a page cache would hold every byte the blocked reads ask for.
    QCOMPARE(readWhole(folder.path(fileName)), m_bytes);

    folder.block();
    first = readOnAnotherThread(folder.path(fileName));
    second = readOnAnotherThread(folder.path(fileName));
    QVERIFY2(folder.waitForBlockedReads(2), "two reads of bytes read before do not both wait at block");
    // Other requests are served meanwhile.
    QCOMPARE(QFileInfo(folder.path(fileName)).size(), fileSize);
    QVERIFY2(!isReady(first, 0ms) && !isReady(second, 0ms), "a read finished while blocked");

    folder.release();
    QVERIFY2(isReady(first, 5s) && isReady(second, 5s), "the reads still wait 5 s after release()");
    QCOMPARE(first.get(), m_bytes);
    QCOMPARE(second.get(), m_bytes);
    QCOMPARE(folder.blockedReads(), 0);
}

void TestStallfs::delayedReadsTakeTheDelayEveryTime()
{
    StalledFolder folder(m_source.path());
    QVERIFY2(folder.isMounted(), qPrintable(folder.errorString()));
    folder.delay(100);
    // The same bytes through the same open file: a page cache would answer every read after the first.
    QFile file(folder.path(fileName));
    QVERIFY2(file.open(QIODevice::ReadOnly | QIODevice::Unbuffered), qPrintable(file.fileName()));
    for (int read = 1; read <= 3; ++read) {
        QVERIFY(file.seek(0));
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(file.readAll(), m_bytes);
        const qint64 ms = timer.elapsed();
        QVERIFY2(ms >= 100, qPrintable(QStringLiteral("read %1 of the same bytes took %2 ms").arg(read).arg(ms)));
    }
}

void TestStallfs::readsFailUntilRelease()
{
    StalledFolder folder(m_source.path());
    QVERIFY2(folder.isMounted(), qPrintable(folder.errorString()));
    const QByteArray path = QFile::encodeName(folder.path(fileName));
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY2(fd >= 0, path.constData());
    char byte = 0;
    folder.fail();
    errno = 0;
    QCOMPARE(::pread(fd, &byte, 1, 0), ssize_t(-1));
    QCOMPARE(errno, EIO);
    folder.release();
    QCOMPARE(::pread(fd, &byte, 1, 0), ssize_t(1));
    QCOMPARE(byte, m_bytes.front());
    ::close(fd);
}

void TestStallfs::unmountIsClean_data()
{
    QTest::addColumn<bool>("readBlocked");
    QTest::newRow("idle") << false;
    QTest::newRow("a read blocked") << true;
}

void TestStallfs::unmountIsClean()
{
    QFETCH(bool, readBlocked);
    std::future<QByteArray> reader;
    StalledFolder folder(m_source.path());
    QVERIFY2(folder.isMounted(), qPrintable(folder.errorString()));
    if (readBlocked) {
        folder.block();
        reader = readOnAnotherThread(folder.path(fileName));
        QVERIFY(folder.waitForBlockedReads(1));
    }

    QVERIFY2(folder.unmount(), qPrintable(folder.errorString()));
    if (readBlocked) {
        QVERIFY2(isReady(reader, 5s), "the blocked read still waits 5 s after the unmount");
        QCOMPARE(reader.get(), m_bytes);
    }
    QVERIFY2(QDir(folder.mountPoint()).isEmpty(), "the mount point still shows files after the unmount");
}

QTEST_GUILESS_MAIN(TestStallfs)
#include "test_stallfs.moc"
