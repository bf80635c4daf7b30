// The standard window's title when the program gives none.
#pragma once

#include <string>
#include <string_view>

namespace pm::ctl {

// The title of an untitled task-list frame: the executable's name, spelt as the client class
// spells it when the two differ only in case; the client class when there is no name.
std::string untitled_frame_title(std::string_view exe_name, std::string_view client_class);
// The file name in the path that /proc/self/exe gives: without the directory, and without the
// mark the kernel adds once the file has gone.
std::string executable_file_name(std::string_view link);
// The running program's file name, without its directory.
std::string executable_name();

}  // namespace pm::ctl
