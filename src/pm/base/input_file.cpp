// Bounded reading of input files; see input_file.h.
#include "input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pm {

bool read_file_limited(const std::string& path, size_t limit, std::string& text, std::string& error) {
    text.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0;
    if (!ok) {
        error = std::strerror(errno);
    } else if (S_ISDIR(st.st_mode)) {
        error = std::strerror(EISDIR);
        ok = false;
    } else if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode)) {
        error = "not a regular file";
        ok = false;
    } else if (S_ISREG(st.st_mode) && uint64_t(st.st_size) > limit) {
        error = "larger than " + std::to_string(limit) + " bytes";
        ok = false;
    }
    // The size a regular file claims is only a hint (files in /proc claim 0): read until the
    // end, one byte past the limit at most.
    if (ok && S_ISREG(st.st_mode)) text.reserve(size_t(st.st_size));
    char buf[65536];
    while (ok) {
        const size_t want = std::min(sizeof buf, limit + 1 - text.size());
        const ssize_t n = ::read(fd, buf, want);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = std::strerror(errno);
            ok = false;
        } else if (n == 0) {
            break;
        } else {
            text.append(buf, size_t(n));
            if (text.size() > limit) {
                error = "larger than " + std::to_string(limit) + " bytes";
                ok = false;
            }
        }
    }
    ::close(fd);
    if (!ok) text.clear();
    return ok;
}

}  // namespace pm
