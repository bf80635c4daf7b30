// The C++ source of a resource table: one byte array per resource and the table of entries that
// pm::res::program_resources() returns.
#pragma once

#include "script.h"

#include <string>
#include <vector>

namespace pmrc {

std::string emit_table_source(const std::vector<Resource>& resources, const std::string& script_name);

}  // namespace pmrc
