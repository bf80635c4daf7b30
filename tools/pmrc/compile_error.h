// The one error pmrc reports: where (file and line) and why. Everything that compiles a script
// throws it; main prints it as "file:line: error: reason" and leaves no output behind.
#pragma once

#include <stdexcept>
#include <string>

namespace pmrc {

class CompileError : public std::runtime_error {
public:
    CompileError(std::string file, int line, const std::string& reason)
        : std::runtime_error(reason), m_file(std::move(file)), m_line(line) {}

    const std::string& file() const { return m_file; }
    int line() const { return m_line; }   // 0 when the error concerns the whole file
    std::string message() const {
        return m_line > 0 ? m_file + ":" + std::to_string(m_line) + ": error: " + what()
                          : m_file + ": error: " + what();
    }

private:
    std::string m_file;
    int m_line;
};

}  // namespace pmrc
