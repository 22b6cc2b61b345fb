// A read-only FUSE mirror of a folder whose reads can be stalled on command, for the tests of a file whose
// reads hang (a stalled network share).
//   stallfs SOURCE-FOLDER MOUNTPOINT CONTROL-FILE
// Before serving each read it looks at CONTROL-FILE (outside the mount):
//   missing or empty   serve at once
//   block              wait until the file no longer says block, then serve
//   delay N            sleep N milliseconds, then serve
//   fail               fail at once with EIO, as a share whose server or disk reports an error
// CONTROL-FILE.waiting always holds the number of reads waiting at `block` right now, replaced atomically, so
// a test knows for certain when a reader is stuck. Files are opened with direct_io: every read reaches this
// process, none is answered from the page cache. Runs in the foreground until SIGTERM, SIGINT or an unmount;
// a read still blocked when a signal ends it fails with EIO. A stalled read gives up with EINTR when its
// reader is killed, as a network file system's does: else the kernel keeps the killed reader, and with it
// the process, until the read is answered.

#define FUSE_USE_VERSION 31
#include <fuse.h>
#include <fuse_lowlevel.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

constexpr auto pollInterval = 10ms;
constexpr int maxDelayMs = 3'600'000;

struct Command {
    enum Kind { Serve, Block, Delay, Fail } kind = Serve;
    int delayMs = 0;
};

struct State {
    // Set before the file system starts, read only after.
    int sourceFd = -1;  // the source folder, opened once: every path is resolved below it
    std::string control;
    std::string waitingFile;

    // Under `mutex`.
    std::mutex mutex;
    int waiting = 0;
    std::string lastBadControl;
};

State& state() { return *static_cast<State*>(fuse_get_context()->private_data); }

bool exiting() { return fuse_session_exited(fuse_get_session(fuse_get_context()->fuse)) != 0; }

// The file system ends, or the reader has been killed.
bool givingUp() { return exiting() || fuse_interrupted() != 0; }

// "/a/b" → "a/b", "/" → ".": a path relative to the source folder's descriptor.
const char* relative(const char* path) { return path[1] == '\0' ? "." : path + 1; }

std::string_view trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// What the control file says now; unreadable or unknown text serves at once (and is reported once).
Command readControl(State& s)
{
    char buffer[64];
    ssize_t length = 0;
    const int fd = open(s.control.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        length = read(fd, buffer, sizeof buffer);
        close(fd);
    }
    const std::string_view text = trimmed({buffer, static_cast<std::size_t>(length > 0 ? length : 0)});
    if (text.empty())
        return {};
    if (text == "block")
        return {Command::Block};
    if (text == "fail")
        return {Command::Fail};
    if (text.starts_with("delay ")) {
        const std::string_view number = trimmed(text.substr(6));
        int ms = -1;
        const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), ms);
        if (error == std::errc{} && end == number.data() + number.size() && ms >= 0 && ms <= maxDelayMs)
            return {Command::Delay, ms};
    }
    const std::lock_guard lock(s.mutex);
    if (s.lastBadControl != text) {
        s.lastBadControl = text;
        std::fprintf(stderr, "stallfs: %s says \"%.*s\", not block, fail or delay N (0..%d ms): serving at once\n",
                     s.control.c_str(), static_cast<int>(text.size()), text.data(), maxDelayMs);
    }
    return {};
}

// Replaces CONTROL-FILE.waiting by a complete new one, so a reader never sees half a number.
bool publishWaitingLocked(State& s)
{
    const std::string temporary = s.waitingFile + ".new";
    const std::string text = std::to_string(s.waiting) + "\n";
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const bool written = fd >= 0 && write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (fd >= 0)
        close(fd);
    if (written && rename(temporary.c_str(), s.waitingFile.c_str()) == 0)
        return true;
    std::fprintf(stderr, "stallfs: cannot write %s: %s\n", s.waitingFile.c_str(), std::strerror(errno));
    return false;
}

void countWaiting(State& s, int change)
{
    const std::lock_guard lock(s.mutex);
    s.waiting += change;
    publishWaitingLocked(s);
}

// False when the file system is ending or the reader gone while it sleeps.
bool sleepUnlessGivingUp(std::chrono::milliseconds duration)
{
    const auto deadline = std::chrono::steady_clock::now() + duration;
    while (!givingUp()) {
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= 0ms)
            return true;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(left, pollInterval));
    }
    return false;
}

// Holds a read back as the control file says: 0 to serve it, else the error it fails with (EINTR where the
// reader goes meanwhile, EIO where the file system ends or the control file says fail).
int stallAsTold(State& s)
{
    const auto gaveUp = [] { return fuse_interrupted() ? EINTR : EIO; };
    Command command = readControl(s);
    if (command.kind == Command::Block) {
        countWaiting(s, +1);
        while (command.kind == Command::Block) {
            if (!sleepUnlessGivingUp(pollInterval)) {
                countWaiting(s, -1);
                return gaveUp();
            }
            command = readControl(s);
        }
        countWaiting(s, -1);
    }
    if (command.kind == Command::Fail)
        return EIO;
    if (command.kind == Command::Delay && !sleepUnlessGivingUp(std::chrono::milliseconds(command.delayMs)))
        return gaveUp();
    return 0;
}

void* initMirror(fuse_conn_info*, fuse_config* config)
{
    // Every stat and lookup reaches the source, so a test sees its changes and a blocked read visibly
    // leaves the other requests free.
    config->entry_timeout = 0;
    config->attr_timeout = 0;
    config->negative_timeout = 0;
    // The kernel's interrupt of a request reaches fuse_interrupted().
    config->intr = 1;
    return fuse_get_context()->private_data;
}

int getattrMirror(const char* path, struct stat* st, fuse_file_info*)
{
    if (fstatat(state().sourceFd, relative(path), st, 0) != 0)
        return -errno;
    st->st_mode &= ~(S_IWUSR | S_IWGRP | S_IWOTH);
    return 0;
}

int readdirMirror(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*, fuse_readdir_flags)
{
    const int fd = openat(state().sourceFd, relative(path), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -errno;
    DIR* dir = fdopendir(fd);
    if (!dir) {
        const int error = errno;
        close(fd);
        return -error;
    }
    while (const dirent* entry = readdir(dir)) {
        struct stat st {};
        st.st_ino = entry->d_ino;
        st.st_mode = static_cast<mode_t>(DTTOIF(entry->d_type));
        if (fill(buffer, entry->d_name, &st, 0, fuse_fill_dir_flags{}) != 0)
            break;
    }
    closedir(dir);
    return 0;
}

int openMirror(const char* path, fuse_file_info* file)
{
    if ((file->flags & O_ACCMODE) != O_RDONLY)
        return -EROFS;
    const int fd = openat(state().sourceFd, relative(path), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -errno;
    file->fh = static_cast<uint64_t>(fd);
    file->direct_io = 1;
    return 0;
}

int readMirror(const char*, char* buffer, size_t size, off_t offset, fuse_file_info* file)
{
    if (const int error = stallAsTold(state()))
        return -error;
    const ssize_t got = pread(static_cast<int>(file->fh), buffer, size, offset);
    return got < 0 ? -errno : static_cast<int>(got);
}

int releaseMirror(const char*, fuse_file_info* file)
{
    close(static_cast<int>(file->fh));
    return 0;
}

fuse_operations mirrorOperations()
{
    fuse_operations operations{};
    operations.init = initMirror;
    operations.getattr = getattrMirror;
    operations.readdir = readdirMirror;
    operations.open = openMirror;
    operations.read = readMirror;
    operations.release = releaseMirror;
    return operations;
}

int serve(State& s, const char* mountPoint)
{
    const fuse_operations operations = mirrorOperations();
    char program[] = "stallfs", optionFlag[] = "-o";
    char options[] = "ro,default_permissions,fsname=stallfs,subtype=stallfs";
    char* argv[] = {program, optionFlag, options, nullptr};
    fuse_args args = FUSE_ARGS_INIT(3, argv);
    fuse* fs = fuse_new(&args, &operations, sizeof operations, &s);
    if (!fs) {
        std::fputs("stallfs: cannot set up the FUSE file system\n", stderr);
        fuse_opt_free_args(&args);
        return 1;
    }
    int status = 1;
    if (fuse_mount(fs, mountPoint) != 0) {
        std::fprintf(stderr, "stallfs: cannot mount on %s\n", mountPoint);
    } else {
        if (fuse_set_signal_handlers(fuse_get_session(fs)) != 0) {
            std::fputs("stallfs: cannot install the signal handlers\n", stderr);
        } else {
            // 0 when unmounted, the signal's number on SIGTERM/SIGINT/SIGHUP, -errno on failure. When the last
            // file of a lazily unmounted mount closes, the kernel aborts the connection under a request being
            // read: ECONNABORTED then is the end of an unmount too.
            const int loop = fuse_loop_mt(fs, 0);
            const bool failed = loop < 0 && loop != -ECONNABORTED;
            if (failed)
                std::fprintf(stderr, "stallfs: serving %s failed: %s\n", mountPoint, std::strerror(-loop));
            status = failed ? 1 : 0;
            fuse_remove_signal_handlers(fuse_get_session(fs));
        }
        fuse_unmount(fs);
    }
    fuse_destroy(fs);
    fuse_opt_free_args(&args);
    return status;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fputs("usage: stallfs SOURCE-FOLDER MOUNTPOINT CONTROL-FILE\n", stderr);
        return 2;
    }
    State s;
    s.sourceFd = open(argv[1], O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (s.sourceFd < 0) {
        std::fprintf(stderr, "stallfs: cannot open the source folder %s: %s\n", argv[1], std::strerror(errno));
        return 1;
    }
    s.control = argv[3];
    s.waitingFile = s.control + ".waiting";
    bool published = false;
    {
        const std::lock_guard lock(s.mutex);
        published = publishWaitingLocked(s);
    }
    const int status = published ? serve(s, argv[2]) : 1;
    close(s.sourceFd);
    return status;
}
