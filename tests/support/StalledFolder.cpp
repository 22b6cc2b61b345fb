/*
 * Runs stallfs as a child process that mirrors a source folder on a private mount point, and
 * steers it by rewriting a control file which stallfs consults before serving a read. The
 * constructor returns once the mount lists the same entries as the source, or with m_error set.
 * The number of blocked reads comes back through a second file beside the control file. Taking the
 * mount down has a fixed order: release the readers, unmount, then wait for the process to end.
 */
#include "StalledFolder.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThread>

#include <sys/stat.h>

namespace {

constexpr int mountTimeoutMs = 10000;
// Bounds each wait by itself: unmount() may spend it on two fusermount3 runs, two waits for
// stallfs and a last fusermount3, about 25 s in all.
constexpr int exitTimeoutMs = 5000;

// A mount point lies on another device than the folder holding it (a dead FUSE mount cannot even be stat'ed).
bool isMountPoint(const QString& folder, const QString& parent)
{
    // A folder that cannot be stat'ed counts as mounted, so it has to exist beforehand: a missing
    // one would pass too.
    struct stat inside {}, outside {};
    if (stat(QFile::encodeName(parent).constData(), &outside) != 0)
        return false;
    return stat(QFile::encodeName(folder).constData(), &inside) != 0 || inside.st_dev != outside.st_dev;
}

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                  QDir::Name);
}

}  // namespace

StalledFolder::StalledFolder(const QString& sourceFolder)
    : m_source(sourceFolder)
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("cannot make a temporary folder for the mount: %1").arg(m_dir.errorString());
        return;
    }
    m_mountPoint = m_dir.filePath(QStringLiteral("mnt"));
    // Lies beside the mount, not in it, and is not created here: stallfs takes a missing file as
    // "serve at once".
    m_control = m_dir.filePath(QStringLiteral("control"));
    if (!QDir().mkdir(m_mountPoint)) {
        m_error = QStringLiteral("cannot make the mount point %1").arg(m_mountPoint);
        return;
    }
    // stallfs only speaks on failure: its messages go straight to the test's log.
    m_stallfs.setProcessChannelMode(QProcess::ForwardedChannels);
    m_stallfs.start(QStringLiteral(TEMBROLO_STALLFS), {m_source, m_mountPoint, m_control});
    if (!m_stallfs.waitForStarted()) {
        m_error = QStringLiteral("cannot start %1: %2").arg(QStringLiteral(TEMBROLO_STALLFS), m_stallfs.errorString());
        return;
    }
    m_mounted = waitUntilServing();
}

// The process state decides, not m_mounted: after a mount that timed out, stallfs may still be
// running. This body runs before m_dir deletes its folder, so the unmount comes first.
StalledFolder::~StalledFolder()
{
    if (m_stallfs.state() != QProcess::NotRunning && !unmount())
        qWarning("StalledFolder: %s", qPrintable(m_error));
}

QString StalledFolder::path(const QString& name) const { return QDir(m_mountPoint).filePath(name); }

void StalledFolder::block() { writeControl("block\n"); }

// stallfs accepts 0 to 3,600,000 ms; for any other number it prints a message and serves at once.
void StalledFolder::delay(int ms) { writeControl("delay " + QByteArray::number(ms) + "\n"); }

// A read already waiting at `block` fails as well, at its next look at the control file.
void StalledFolder::fail() { writeControl("fail\n"); }

void StalledFolder::release() { writeControl({}); }

int StalledFolder::blockedReads() const
{
    QFile waiting(m_control + QStringLiteral(".waiting"));
    if (!waiting.open(QIODevice::ReadOnly))
        return 0;  // stallfs has not reported yet
    return waiting.readAll().trimmed().toInt();
}

bool StalledFolder::waitForBlockedReads(int count, int timeoutMs) const
{
    const QDeadlineTimer deadline(timeoutMs);
    while (blockedReads() < count) {
        if (deadline.hasExpired())
            return false;
        // Blocks the calling thread, so the stuck reads must come from another thread or process.
        QThread::msleep(5);
    }
    return true;
}

bool StalledFolder::unmount()
{
    if (m_stallfs.state() == QProcess::NotRunning)
        return false;
    // Readers still stuck would keep their files open and the mount busy.
    release();
    // A file still open keeps the plain unmount busy; the lazy one detaches it and stallfs ends when it closes.
    const bool gone = runFusermount({QStringLiteral("-u"), QStringLiteral("-q"), m_mountPoint}) ||
                      runFusermount({QStringLiteral("-u"), QStringLiteral("-z"), m_mountPoint});
    m_mounted = false;
    // Runs even where the unmount failed, so that stallfs does not outlive the call; a failed
    // unmount then replaces the text set here.
    const bool ended = endStallfs();
    if (!gone)
        m_error = QStringLiteral("fusermount3 could not unmount %1").arg(m_mountPoint);
    return gone && ended;
}

bool StalledFolder::waitUntilServing()
{
    const QDeadlineTimer deadline(mountTimeoutMs);
    while (!deadline.hasExpired()) {
        if (m_stallfs.state() == QProcess::NotRunning) {
            m_error = QStringLiteral("stallfs ended with status %1 before it served %2 on %3 (its messages are above)")
                          .arg(m_stallfs.exitCode())
                          .arg(m_source, m_mountPoint);
            return false;
        }
        // Equal listings alone prove nothing: with an empty source, the bare mount point would
        // match before anything is mounted.
        if (isMountPoint(m_mountPoint, m_dir.path()) && entries(m_mountPoint) == entries(m_source))
            return true;
        // Both the pause between polls and what lets QProcess notice that stallfs has ended, as no
        // event loop runs here.
        m_stallfs.waitForFinished(10);
    }
    m_error = QStringLiteral("stallfs did not serve %1 on %2 within %3 ms")
                  .arg(m_source, m_mountPoint)
                  .arg(mountTimeoutMs);
    return false;
}

// Replaced whole (written beside it, then renamed), so stallfs never reads half a command.
void StalledFolder::writeControl(const QByteArray& text)
{
    QSaveFile control(m_control);
    // The old command stays in force until commit() renames the new file over it.
    if (!control.open(QIODevice::WriteOnly) || control.write(text) != text.size() || !control.commit())
        qFatal("StalledFolder: cannot write the control file %s: %s", qPrintable(m_control),
               qPrintable(control.errorString()));
}

bool StalledFolder::runFusermount(const QStringList& arguments) const
{
    const QString fusermount = QStandardPaths::findExecutable(QStringLiteral("fusermount3"));
    if (fusermount.isEmpty()) {
        qWarning("StalledFolder: fusermount3 is not installed (Debian package fuse3)");
        return false;
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(fusermount, arguments);
    if (!process.waitForFinished(exitTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Waits for stallfs to end after its unmount; ends it by its PID if it does not. True when it ended by itself
// with status 0.
bool StalledFolder::endStallfs()
{
    // Taken before the wait, because QProcess reports 0 once the process has ended.
    const qint64 pid = m_stallfs.processId();
    if (m_stallfs.waitForFinished(exitTimeoutMs)) {
        if (m_stallfs.exitStatus() == QProcess::NormalExit && m_stallfs.exitCode() == 0)
            return true;
        m_error = QStringLiteral("stallfs (PID %1) ended with status %2 after the unmount of %3")
                      .arg(pid)
                      .arg(m_stallfs.exitStatus() == QProcess::NormalExit ? m_stallfs.exitCode() : -1)
                      .arg(m_mountPoint);
        return false;
    }
    m_error = QStringLiteral("stallfs (PID %1) still ran %2 ms after the unmount of %3: ended by a signal")
                  .arg(pid)
                  .arg(exitTimeoutMs)
                  .arg(m_mountPoint);
    // SIGTERM lets stallfs leave its loop and unmount by itself; kill() follows only if that takes
    // too long.
    m_stallfs.terminate();
    if (!m_stallfs.waitForFinished(exitTimeoutMs)) {
        m_stallfs.kill();
        m_stallfs.waitForFinished();
    }
    // Once its process is gone a mount left behind is dead and unmounts lazily.
    if (isMountPoint(m_mountPoint, m_dir.path()))
        runFusermount({QStringLiteral("-u"), QStringLiteral("-z"), m_mountPoint});
    return false;
}
