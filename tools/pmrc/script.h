// The resource script compiler: a script and the files it names in, the program's resources out.
//
//   #include "header.h"        read the #define NAME value lines of a header (path relative to the
//                              including file; other lines are skipped, <...> includes ignored)
//   #define NAME value
//   POINTER id "art.ptr.txt"   a colour pointer from pointer art (path relative to the script)
//   DLGTEMPLATE id [CODEPAGE cp]
//   BEGIN
//       DIALOG text, id, x, y, cx, cy, style [, frame-flags]     the frame item (class WC_FRAME)
//       BEGIN
//           CONTROL text, id, x, y, cx, cy, class, style
//           ...
//       END
//   END
//
// Any item may have a BEGIN ... END block of children. A text or class is a string, a name whose
// value is a string (WC_STATIC is "#5"), or a number n, which stands for "#n" (a predefined class,
// or the resource that an SS_ICON static shows). Numbers are decimal, 0x hex or 0 octal; values may
// be combined with | & << >> + - ~ and parentheses. Comments are // and /* */.
#pragma once

#include <pm/pmdef.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace pmrc {

struct Resource {
    ULONG type = 0;              // RT_POINTER or RT_DIALOG
    ULONG id = 0;
    std::vector<uint8_t> data;
    std::string source;          // where it came from, for the comment in the generated table
};

struct CompiledScript {
    std::vector<Resource> resources;            // in script order
    std::vector<std::filesystem::path> inputs;  // every file read: the script, headers, pointer art
};

// Throws CompileError (file, line, reason) at the first error.
CompiledScript compile_script(const std::filesystem::path& script);

}  // namespace pmrc
