// pmrc, the resource compiler.
//
//   pmrc -o table.cpp [-d table.cpp.d] script.rc   compile a resource script into the source of a
//                                                  resource table (and a make depfile naming every
//                                                  file it read)
//   pmrc --png out.png [--scale N] art.ptr.txt     render pointer art as a PNG
//   pmrc --png out.png --size N art.ptr.txt        the same at N x N pixels (see icon_size.h)
//
// Errors go to stderr as "file:line: error: reason" and the exit status is 1. Every output is
// written to a temporary file beside it, and all are renamed over their targets only when every
// one of them is complete (pm/base/output_file.h), so a failed run leaves no partial output and
// earlier outputs stay as they were. An output that is one of the run's inputs (the same file,
// whatever its name) is refused, and so are -o and -d naming one file.
#include "compile_error.h"
#include "emit.h"
#include "icon_size.h"
#include "pointer_art.h"
#include "png_writer.h"
#include "script.h"
#include "source.h"

#include "pm/base/message_text.h"
#include "pm/base/output_file.h"

#include <sys/stat.h>

#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr const char* kUsage =
    "usage: pmrc -o TABLE.cpp [-d DEPFILE] SCRIPT.rc\n"
    "       pmrc --png OUT.png [--scale N | --size N] ART.ptr.txt\n";

// One output file and what goes in it.
struct Output {
    std::string target;
    std::string bytes;
};

// The file a path names (through symlinks), if it exists.
std::optional<std::pair<dev_t, ino_t>> file_id(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return std::pair{st.st_dev, st.st_ino};
}

// An output that is one of the inputs would overwrite a source: refused, whatever name it goes by.
void refuse_inputs_as_outputs(const std::vector<Output>& outputs, const std::vector<std::filesystem::path>& inputs) {
    for (const Output& out : outputs) {
        const auto id = file_id(out.target);
        if (!id) continue;
        for (const auto& in : inputs)
            if (file_id(in.string()) == id)
                throw pmrc::CompileError(out.target, 0, "cannot write: it is an input of this run (" + in.string() + ")");
    }
}

// Every output goes to a temporary file beside its target; only when all of them are complete
// are they renamed over their targets, so a failed run leaves every earlier output as it was.
void write_outputs(const std::vector<Output>& outputs) {
    std::vector<pm::OutputFile> files(outputs.size());
    std::vector<pm::OutputFile*> all;
    std::string error;
    for (size_t i = 0; i < outputs.size(); ++i) {
        if (!files[i].open(outputs[i].target, error) || !files[i].write(outputs[i].bytes, error))
            throw pmrc::CompileError(outputs[i].target, 0, "cannot write: " + error);
        all.push_back(&files[i]);
    }
    std::string failed;
    if (!pm::commit_together(all, error, failed)) throw pmrc::CompileError(failed, 0, "cannot write: " + error);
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

int compile(const std::filesystem::path& script, const std::string& out, const std::string& depfile) {
    auto compiled = pmrc::compile_script(script);
    // The table is some six times the resources' size: it is made once and moved, never copied
    // (an initializer list would copy it), and the resources go once it is made.
    std::vector<Output> outputs;
    outputs.push_back({out, pmrc::emit_table_source(compiled.resources, script.filename().string())});
    std::vector<pmrc::Resource>().swap(compiled.resources);
    if (!depfile.empty()) outputs.push_back({depfile, depfile_text(out, compiled.inputs)});
    refuse_inputs_as_outputs(outputs, compiled.inputs);
    write_outputs(outputs);
    return 0;
}

// size 0: scale times the art's size; else size x size pixels.
int render(const std::filesystem::path& art, const std::string& png, int scale, int size) {
    std::string text;
    try {
        text = pmrc::read_file(art);
    } catch (const pmrc::CompileError& e) {
        throw pmrc::CompileError(e.file(), 0, std::string("cannot read: ") + e.what());
    }
    auto ptr = pmrc::parse_pointer_art(text, art.string());
    if (size) ptr = pmrc::pointer_at_size(ptr, size);
    const std::vector<Output> outputs{{png, pmrc::pointer_png(ptr, size ? 1 : scale, png)}};
    refuse_inputs_as_outputs(outputs, {art});
    write_outputs(outputs);
    return 0;
}

// Whether two output names are one file: the same path once made absolute and normal, or the
// same existing file.
bool same_output(const std::string& a, const std::string& b) {
    std::error_code ec1, ec2;
    const auto pa = std::filesystem::weakly_canonical(std::filesystem::absolute(a), ec1);
    const auto pb = std::filesystem::weakly_canonical(std::filesystem::absolute(b), ec2);
    if (!ec1 && !ec2 && pa == pb) return true;
    const auto ia = file_id(a);
    return ia && ia == file_id(b);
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
    if (!depfile.empty() && same_output(out, depfile)) {
        std::cerr << "pmrc: -o and -d name the same file: " << pm::message_text(out, 4096) << "\n";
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
