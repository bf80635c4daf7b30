// Reading a whole input file with a bound on its size: a script, a resource script, a header,
// pointer art. Regular files and pipes are read; a directory, a device or a socket is an error,
// and so is a read that fails part way (/proc/self/mem), never an empty input.
#pragma once

#include <cstddef>
#include <string>

namespace pm {

// Reads path into text, at most limit bytes. On failure error is the reason ("Is a directory",
// "larger than 8388608 bytes", the system's reason for a failed open or read).
bool read_file_limited(const std::string& path, size_t limit, std::string& text, std::string& error);

}  // namespace pm
