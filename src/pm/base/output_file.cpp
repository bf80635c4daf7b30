// Files written whole or not at all; see output_file.h.
#include "output_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>

namespace pm {

namespace {

// The signals that end a process at a user's or the system's request. While a temporary file has
// a name they wait; nested blocks share one mask.
int g_block_depth = 0;
// The mask from before the outermost block, meaningful only while g_block_depth is above 0.
sigset_t g_saved_mask;

void block_signals() {
    // Only the outermost call saves the mask: a nested one would save the already blocked set, and
    // the last unblock would then leave the signals blocked.
    if (g_block_depth++ > 0) return;
    sigset_t set;
    sigemptyset(&set);
    for (int s : {SIGHUP, SIGINT, SIGQUIT, SIGTERM}) sigaddset(&set, s);
    sigprocmask(SIG_BLOCK, &set, &g_saved_mask);
}

void unblock_signals() {
    if (--g_block_depth > 0) return;
    // Restoring the whole mask keeps blocked any signal that was blocked before; one that arrived
    // in the meantime is delivered now.
    sigprocmask(SIG_SETMASK, &g_saved_mask, nullptr);
}

std::string reason(int err) { return std::strerror(err); }

// A short name no one can guess: ".tmp-" and ten letters and digits from the kernel's random
// source.
std::string random_name() {
    static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[10];
#ifdef __EMSCRIPTEN__
    const bool random = getentropy(bytes, sizeof bytes) == 0;  // the browser's source
#else
    const bool random = getrandom(bytes, sizeof bytes, GRND_NONBLOCK) == ssize_t(sizeof bytes);
#endif
    if (!random) {
        // Only when the kernel has no random source yet: the clock, mixed.
        timespec t{};
        clock_gettime(CLOCK_MONOTONIC, &t);
        uint64_t x = uint64_t(t.tv_nsec) * 0x9E3779B97F4A7C15ull ^ uint64_t(::getpid()) << 32 ^ uint64_t(t.tv_sec);
        for (unsigned char& b : bytes) {
            x ^= x >> 29;
            x *= 0xBF58476D1CE4E5B9ull;
            b = static_cast<unsigned char>(x >> 56);
        }
    }
    std::string name = ".tmp-";
    for (unsigned char b : bytes) name += kChars[b % (sizeof kChars - 1)];
    return name;
}

// True when fd is open for writing on the file st describes.
bool same_file_as_fd(const struct stat& st, int fd) {
    struct stat other;
    // Device and inode together identify a file whatever name led to it.
    if (fstat(fd, &other) != 0 || other.st_dev != st.st_dev || other.st_ino != st.st_ino) return false;
    const int flags = fcntl(fd, F_GETFL);
    return flags >= 0 && (flags & O_ACCMODE) != O_RDONLY;
}

bool write_all(int fd, std::string_view bytes, std::string& error) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            error = reason(errno);
            return false;
        }
        // A write may take only part of the bytes; the loop goes on with the rest.
        bytes.remove_prefix(size_t(n));
    }
    return true;
}

// The standard streams the process was started without (bit n for descriptor n).
unsigned g_closed_streams = 0;

// The descriptor a name of the process's own descriptors stands for: /proc/self/fd/N,
// /proc/thread-self/fd/N, /proc/PID/fd/N with our own PID, /dev/fd/N; -1 for any other path.
int descriptor_named(const std::string& path) {
    std::string_view rest = path;
    const std::string own = "/proc/" + std::to_string(::getpid()) + "/fd/";
    bool matched = false;
    for (std::string_view prefix : {std::string_view("/proc/self/fd/"), std::string_view("/proc/thread-self/fd/"),
                                    std::string_view("/dev/fd/"), std::string_view(own)}) {
        if (rest.starts_with(prefix)) {
            rest.remove_prefix(prefix.size());
            matched = true;
            break;
        }
    }
    if (!matched || rest.empty() || rest.size() > 9) return -1;
    int n = 0;
    for (char c : rest) {
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

// Follows target's symlinks, one link at a time, and returns the first descriptor name met on the
// way (the target itself included): /dev/stdout is a link to /proc/self/fd/1. -1 when there is
// none, or the links go round.
int stream_behind(const std::string& target) {
    std::string path = target;
    for (int hops = 0; hops < 40; ++hops) {
        if (const int fd = descriptor_named(path); fd >= 0) return fd;
        char link[4096];
        const ssize_t n = ::readlink(path.c_str(), link, sizeof link - 1);
        if (n <= 0) return -1;
        std::string next(link, size_t(n));
        if (next.front() != '/') {
            const size_t slash = path.rfind('/');
            next = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + next;
        }
        path = std::move(next);
    }
    return -1;
}

std::string stream_name(int fd) {
    return fd == STDOUT_FILENO ? "standard output" : fd == STDERR_FILENO ? "standard error"
                                                                          : "file descriptor " + std::to_string(fd);
}

// True for a directory whose names are the kernel's and never ours to replace: /dev and
// anything under /proc.
bool kernel_directory(const std::string& dir) {
    char real[PATH_MAX];
    if (!::realpath(dir.c_str(), real)) return false;
    const std::string_view path(real);
    return path == "/dev" || path == "/proc" || path.starts_with("/proc/");
}

}  // namespace

// The member initialisers have run already, so the discard() in the assignment finds nothing to
// release.
OutputFile::OutputFile(OutputFile&& other) noexcept { *this = std::move(other); }

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
    if (this != &other) {
        discard();
        m_target = std::move(other.m_target);
        m_base = std::move(other.m_base);
        m_temp = std::move(other.m_temp);
        m_fd = other.m_fd;
        m_dir = other.m_dir;
        m_in_place = other.m_in_place;
        m_unnamed = other.m_unnamed;
        m_blocking = other.m_blocking;
        // The descriptors, the temporary's name and the signal block each have one owner: if other
        // kept them, its destructor would close, unlink or unblock a second time.
        other.m_fd = other.m_dir = -1;
        other.m_temp.clear();
        other.m_blocking = false;
    }
    return *this;
}

OutputFile::~OutputFile() { discard(); }

// Releases whatever is held and may be called in any state, also twice. The order matters: the
// unlink needs m_dir still open, and the signals are let through only once the name is gone.
// Callers take the reason from errno first, since the calls here may change it.
void OutputFile::discard() {
    if (m_fd >= 0) ::close(m_fd);
    if (!m_temp.empty() && m_dir >= 0) ::unlinkat(m_dir, m_temp.c_str(), 0);
    if (m_dir >= 0) ::close(m_dir);
    if (m_blocking) unblock_signals();
    m_fd = m_dir = -1;
    m_temp.clear();
    m_blocking = false;
}

bool OutputFile::open(const std::string& target, std::string& error) {
    discard();
    m_target = target;
    m_in_place = m_unnamed = false;
    if (target.empty()) {
        error = reason(ENOENT);
        return false;
    }
    // A name of one of our own descriptors (/dev/stdout, /dev/fd/2, /proc/self/fd/1, or a link to
    // one) is that stream, and only that: when the stream is closed or read-only it is an error,
    // never a file put in the link's place.
    if (const int fd = stream_behind(target); fd >= 0) {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || (fd <= STDERR_FILENO && (g_closed_streams & (1u << fd)))) {
            error = stream_name(fd) + " is closed";
            return false;
        }
        if ((flags & O_ACCMODE) == O_RDONLY) {
            error = stream_name(fd) + " is not open for writing";
            return false;
        }
        m_fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
        m_in_place = m_fd >= 0;
        if (!m_in_place) error = reason(errno);
        return m_in_place;
    }
    const size_t slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    const bool kernel_dir = kernel_directory(dir);
    struct stat st;
    if (::stat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            error = reason(EISDIR);
            return false;
        }
        // Our own standard output or error under another name (/dev/stdout, /proc/self/fd/1):
        // written where the stream stands, as the stream itself would be.
        for (int fd : {STDOUT_FILENO, STDERR_FILENO}) {
            if (same_file_as_fd(st, fd)) {
                m_fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
                m_in_place = m_fd >= 0;
                if (!m_in_place) error = reason(errno);
                return m_in_place;
            }
        }
        // A regular file in /dev or /proc is written in place as well: nothing there is replaced.
        if (!S_ISREG(st.st_mode) || kernel_dir) {
            m_fd = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | (S_ISREG(st.st_mode) ? O_TRUNC : 0));
            m_in_place = m_fd >= 0;
            if (!m_in_place) error = reason(errno);
            return m_in_place;
        }
    }

    // Nothing is created in /dev or /proc: a name there that is nothing yet (a dangling link, a
    // missing node) is an error.
    if (kernel_dir) {
        error = reason(ENOENT);
        return false;
    }
    m_base = slash == std::string::npos ? target : target.substr(slash + 1);
    if (m_base.empty() || m_base == "." || m_base == "..") {
        error = reason(EISDIR);
        return false;
    }
    m_dir = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (m_dir < 0) {
        error = reason(errno);
        return false;
    }
    // Unnamed while it is written, where the file system can (linking it later goes through
    // /proc/self/fd, which must be there).
    if (::access("/proc/self/fd", X_OK) == 0) {
        m_fd = ::openat(m_dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (m_fd >= 0) {
            m_unnamed = true;
            return true;
        }
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT) {
            error = reason(errno);
            discard();
            return false;
        }
    }
    block_signals();
    m_blocking = true;
    for (int tries = 0; tries < 100; ++tries) {
        const std::string name = random_name();
        m_fd = ::openat(m_dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (m_fd >= 0) {
            m_temp = name;
            return true;
        }
        if (errno != EEXIST) break;
    }
    error = reason(errno);
    discard();
    return false;
}

bool OutputFile::write(std::string_view bytes, std::string& error) {
    if (m_fd < 0) {
        error = reason(EBADF);
        return false;
    }
    if (write_all(m_fd, bytes, error)) return true;
    // After a failed write nothing is left to commit: m_fd is -1, so a later write or stage fails
    // with EBADF.
    discard();
    return false;
}

bool OutputFile::sync(std::string& error) {
    if (m_fd < 0) {
        error = reason(EBADF);
        return false;
    }
    if (m_in_place || ::fsync(m_fd) == 0) return true;
    error = reason(errno);
    discard();
    return false;
}

bool OutputFile::stage(std::string& error) {
    if (m_fd < 0) {
        error = reason(EBADF);
        return false;
    }
    // What a rename could not replace is found now, before any file of a group is replaced.
    struct stat st;
    // The name itself is examined, not what a symlink points to, because the rename acts on the
    // name.
    if (!m_in_place && ::fstatat(m_dir, m_base.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) {
        error = reason(EISDIR);
        discard();
        return false;
    }
    if (m_unnamed) {
        // A named temporary has held the block since open(); an unnamed one takes it only now,
        // just before it gets a name.
        if (!m_blocking) {
            block_signals();
            m_blocking = true;
        }
        const std::string proc = "/proc/self/fd/" + std::to_string(m_fd);
        for (int tries = 0; tries < 100 && m_temp.empty(); ++tries) {
            const std::string name = random_name();
            // The /proc entry is a symlink, so it must be followed to link the open file itself.
            // linkat never replaces an existing name, so a clash shows as EEXIST and another name
            // is tried.
            if (::linkat(AT_FDCWD, proc.c_str(), m_dir, name.c_str(), AT_SYMLINK_FOLLOW) == 0) m_temp = name;
            else if (errno != EEXIST) break;
        }
        if (m_temp.empty()) {
            error = reason(errno);
            discard();
            return false;
        }
    }
    const int fd = m_fd;
    // Cleared before the close, so that discard() does not close the same number again if the
    // close fails. The result is checked because some file systems report a failed write only
    // here.
    m_fd = -1;
    if (::close(fd) != 0) {
        error = reason(errno);
        discard();
        return false;
    }
    return true;
}

bool OutputFile::replace(std::string& error) {
    // The bytes went straight to the target, so there is nothing to rename.
    if (m_in_place) return true;
    if (::renameat(m_dir, m_temp.c_str(), m_dir, m_base.c_str()) != 0) {
        error = reason(errno);
        discard();
        return false;
    }
    // The temporary's name went with the rename; with m_temp empty, discard() only closes the
    // directory and ends the signal block.
    m_temp.clear();
    discard();
    return true;
}

bool OutputFile::commit(std::string& error) {
    OutputFile* self = this;
    std::string failed;
    return commit_together(std::span<OutputFile* const>(&self, 1), error, failed);
}

bool commit_together(std::span<OutputFile* const> files, std::string& error, std::string& failed) {
    // This outer block spans the whole group: without it, the discard() of one file could let a
    // signal through before the next is renamed.
    block_signals();
    bool ok = true;
    for (OutputFile* f : files) {
        if (!f->stage(error)) {
            failed = f->target();
            ok = false;
            break;
        }
    }
    // Runs after a failure too: ok then stops further renames, while each file is still discarded,
    // including those never staged.
    for (OutputFile* f : files) {
        if (ok && !f->replace(error)) {
            failed = f->target();
            ok = false;
        }
        f->discard();
    }
    unblock_signals();
    return ok;
}

void hold_closed_standard_streams() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // A path descriptor of the root: it reads and writes nothing, and needs no /dev.
        const int held = ::open("/", O_PATH | O_CLOEXEC);
        if (held < 0) continue;
        if (held != fd) {
            ::dup3(held, fd, O_CLOEXEC);
            ::close(held);
        }
        g_closed_streams |= 1u << fd;
    }
}

bool write_file_atomic(const std::string& target, std::string_view bytes, std::string& error) {
    OutputFile f;
    // The first failure ends the chain with its reason in error, and f's destructor removes what
    // is left.
    return f.open(target, error) && f.write(bytes, error) && f.commit(error);
}

}  // namespace pm
