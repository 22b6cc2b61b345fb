#pragma once
// A folder mirrored through stallfs for the tests of files whose reads hang or fail: reads of path(name) block,
// slow down or fail on command. The mount point and the control file live in a private temporary folder.
//
//   StalledFolder folder(source);
//   QVERIFY2(folder.isMounted(), qPrintable(folder.errorString()));
//   folder.block();                     // every read from now on waits...
//   QVERIFY(folder.waitForBlockedReads(1));
//   folder.release();                   // ...until this

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class StalledFolder {
public:
    // Mounts `sourceFolder` and waits (at most 10 s) until the mount serves its files.
    explicit StalledFolder(const QString& sourceFolder);
    // Releases blocked readers, then unmounts, then ends stallfs.
    ~StalledFolder();
    StalledFolder(const StalledFolder&) = delete;
    StalledFolder& operator=(const StalledFolder&) = delete;

    bool isMounted() const { return m_mounted; }
    // What failed, naming the file or the command; empty while all is well.
    QString errorString() const { return m_error; }

    QString mountPoint() const { return m_mountPoint; }
    QString path(const QString& name) const;

    // Each takes effect for the next read that stallfs serves; a read already waiting at `block` goes on
    // waiting under block() and is served at once after release() or after the delay under delay().
    void block();
    void delay(int ms);
    void fail();  // with EIO
    void release();

    // How many reads wait at `block` right now, as stallfs reports it.
    int blockedReads() const;
    // True once at least `count` reads wait at `block`: those readers are certainly stuck.
    bool waitForBlockedReads(int count, int timeoutMs = 5000) const;

    // Releases, unmounts (lazily if a file is still open) and waits for stallfs. True when the mount is gone
    // and stallfs ended by itself with status 0; otherwise errorString() says what went wrong. Only the first
    // call of a mounted folder does this; any other returns false.
    bool unmount();

private:
    bool waitUntilServing();
    void writeControl(const QByteArray& text);
    bool runFusermount(const QStringList& arguments) const;
    bool endStallfs();

    QString m_source;
    QTemporaryDir m_dir;
    QString m_mountPoint;
    QString m_control;
    QProcess m_stallfs;
    bool m_mounted = false;
    QString m_error;
};
