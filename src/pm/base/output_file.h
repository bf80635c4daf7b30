// Files written whole or not at all: a screenshot, a window dump, every output of the resource
// compiler.
//
// An existing target that is not a regular file (a FIFO, a device, /dev/stdout or any other name
// of the process's own standard output or error) is written in place: that is what its reader
// waits for. A name of one of the process's own descriptors (/dev/stdout, /dev/fd/N,
// /proc/self/fd/N, or a link to one) is never anything but that stream: a closed or read-only
// stream is an error ("standard output is closed"), never a file put in the link's place. In /dev
// and /proc nothing is created or renamed over: an existing file there is written in place, a
// missing one is an error. Any other target is written to a temporary file in its own directory and renamed
// over it only when complete, so a reader sees the old file or the new one, never a part:
//
// - The temporary has no name while it is written (O_TMPFILE) where the file system allows that;
//   elsewhere it is created exclusively (O_CREAT | O_EXCL | O_NOFOLLOW) under a short random name
//   beside the target, so a symlink planted there is never followed and a long target name still
//   leaves room for it.
// - A temporary is never left behind: a failed write (a full disk, a file-size limit) removes it,
//   and SIGHUP, SIGINT, SIGQUIT and SIGTERM wait while a temporary has a name (a moment, at the
//   end, for the unnamed kind); the process then ends on them as it would have.
// - The target itself is replaced, never written through: a symlink at the target's name becomes
//   the new file, and the file it pointed to stays as it was.
//
// Errors are the system's own reason ("No space left on device"); callers name the target.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace pm {

class OutputFile {
public:
    OutputFile() = default;
    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&& other) noexcept;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    // Whatever was not committed goes: the temporary is removed, the target stays as it was.
    ~OutputFile();

    bool open(const std::string& target, std::string& error);
    bool write(std::string_view bytes, std::string& error);
    // Puts what was written on the disk before it is committed (fsync), for a file that must
    // outlive a crash of the machine; a target written in place is left to its own kind.
    bool sync(std::string& error);
    // Makes what was written the target.
    bool commit(std::string& error);

    const std::string& target() const { return m_target; }

private:
    friend bool commit_together(std::span<OutputFile* const> files, std::string& error, std::string& failed);
    bool stage(std::string& error);    // the temporary, complete and named beside the target
    bool replace(std::string& error);  // the temporary renamed over the target
    void discard();

    std::string m_target;
    std::string m_base;       // the target's name in its directory
    std::string m_temp;       // the temporary's name there, while it has one
    int m_fd = -1;
    int m_dir = -1;
    bool m_in_place = false;
    bool m_unnamed = false;   // an O_TMPFILE
    bool m_blocking = false;  // holds the signal block while the temporary has a name
};

// Commits several files so that either all of them are replaced or none: each is made complete
// and named first, then all are renamed. On failure, failed is the target that failed.
bool commit_together(std::span<OutputFile* const> files, std::string& error, std::string& failed);

// Writes bytes to target whole or not at all (see above).
bool write_file_atomic(const std::string& target, std::string_view bytes, std::string& error);

// A standard stream (0, 1, 2) the process was started without is held by a placeholder that
// takes no data, so that no descriptor opened later (a socket, a signalfd) takes its number and
// gets what is written there; such a stream stays "closed" to OutputFile. Called once, at the
// start, before anything else opens a descriptor.
void hold_closed_standard_streams();

}  // namespace pm
