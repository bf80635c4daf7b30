// pmrc, the resource compiler.
//
//   pmrc -o table.cpp [-d table.cpp.d] script.rc   compile a resource script into the source of a
//                                                  resource table (and a make depfile naming every
//                                                  file it read)
//   pmrc --png out.png [--scale N] art.ptr.txt     render pointer art as a PNG
//   pmrc --png out.png --size N art.ptr.txt        the same at N x N pixels (see icon_size.h)
//
// Errors go to stderr as "file:line: error: reason" and the exit status is 1. The output is written
// to a temporary file beside it and renamed over it only when everything succeeded, so a failed run
// leaves no partial output and an earlier output stays as it was.
#include "compile_error.h"
#include "emit.h"
#include "icon_size.h"
#include "pointer_art.h"
#include "png_writer.h"
#include "script.h"
#include "source.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const char* kUsage =
    "usage: pmrc -o TABLE.cpp [-d DEPFILE] SCRIPT.rc\n"
    "       pmrc --png OUT.png [--scale N | --size N] ART.ptr.txt\n";

// A name beside target that no other run uses at the same time.
std::filesystem::path temporary_beside(const std::filesystem::path& target) {
    auto tmp = target;
    tmp += ".tmp" + std::to_string(::getpid());
    return tmp;
}

// Writes through a temporary file and renames it over target once it is complete.
template <typename Write>
void write_atomically(const std::filesystem::path& target, Write write) {
    const auto tmp = temporary_beside(target);
    try {
        write(tmp);
        std::error_code ec;
        std::filesystem::rename(tmp, target, ec);
        if (ec) throw pmrc::CompileError(target.string(), 0, "cannot write: " + ec.message());
    } catch (...) {
        std::error_code ignored;
        std::filesystem::remove(tmp, ignored);
        throw;
    }
}

void write_text(const std::filesystem::path& target, const std::string& text) {
    write_atomically(target, [&](const std::filesystem::path& tmp) {
        std::ofstream file(tmp, std::ios::binary);
        file << text;
        file.close();
        if (!file) throw pmrc::CompileError(tmp.string(), 0, std::string("cannot write: ") + std::strerror(errno));
    });
}

// A make rule "out: input input ..." with spaces, '#' and '$' escaped as make reads them.
std::string depfile_text(const std::filesystem::path& out, const std::vector<std::filesystem::path>& inputs) {
    auto escape = [](const std::string& path) {
        std::string s;
        for (char c : path) {
            if (c == ' ' || c == '#') s += '\\';
            if (c == '$') s += '$';
            s += c;
        }
        return s;
    };
    std::string text = escape(out.string()) + ":";
    for (const auto& in : inputs) text += " \\\n  " + escape(std::filesystem::absolute(in).lexically_normal().string());
    return text + "\n";
}

int compile(const std::filesystem::path& script, const std::filesystem::path& out, const std::string& depfile) {
    const auto compiled = pmrc::compile_script(script);
    const std::string source = pmrc::emit_table_source(compiled.resources, script.filename().string());
    write_text(out, source);
    if (!depfile.empty()) write_text(depfile, depfile_text(out, compiled.inputs));
    return 0;
}

// size 0: scale times the art's size; else size x size pixels.
int render(const std::filesystem::path& art, const std::filesystem::path& png, int scale, int size) {
    auto ptr = pmrc::parse_pointer_art(pmrc::read_file(art), art.string());
    if (size) ptr = pmrc::pointer_at_size(ptr, size);
    write_atomically(png, [&](const std::filesystem::path& tmp) { pmrc::write_pointer_png(ptr, size ? 1 : scale, tmp); });
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string out, depfile, png, input;
    int scale = 1, size = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool has_value = i + 1 < argc;
        if (arg == "-o" && has_value) {
            out = argv[++i];
        } else if (arg == "-d" && has_value) {
            depfile = argv[++i];
        } else if (arg == "--png" && has_value) {
            png = argv[++i];
        } else if (arg == "--scale" && has_value) {
            const std::string_view v = argv[++i];
            scale = 0;
            for (char c : v) scale = (c >= '0' && c <= '9' && scale < 100) ? scale * 10 + (c - '0') : 1000;
            if (scale < 1 || scale > 64) {
                std::cerr << "pmrc: --scale takes a number from 1 to 64\n";
                return 2;
            }
        } else if (arg == "--size" && has_value) {
            const std::string_view v = argv[++i];
            size = 0;
            for (char c : v) size = (c >= '0' && c <= '9' && size < 10000) ? size * 10 + (c - '0') : 100000;
            if (size < 1 || size > 1024) {
                std::cerr << "pmrc: --size takes a number of pixels from 1 to 1024\n";
                return 2;
            }
        } else if (!arg.starts_with("-") && input.empty()) {
            input = argv[i];
        } else {
            std::cerr << kUsage;
            return 2;
        }
    }
    if (input.empty() || out.empty() == png.empty() || (!depfile.empty() && out.empty())) {
        std::cerr << kUsage;
        return 2;
    }
    try {
        return png.empty() ? compile(input, out, depfile) : render(input, png, scale, size);
    } catch (const pmrc::CompileError& e) {
        std::cerr << e.message() << "\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "pmrc: " << e.what() << "\n";
        return 1;
    }
}
