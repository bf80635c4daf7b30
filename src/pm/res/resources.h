// The program's resource table: the resources that pmrc compiled from the program's resource
// script, found by type (RT_POINTER, RT_DIALOG, ...) and id.
//
// pm_res defines program_resources() weakly, as an empty table. The source that pmrc generates
// (made an OBJECT library by pm_add_resources in cmake/PmResources.cmake) defines it strongly, so
// a program that links that library sees its own table.
#pragma once

#include <pm/pmdef.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace pm::res {

struct ResourceEntry { ULONG type; ULONG id; const uint8_t* data; size_t size; };

std::span<const ResourceEntry> program_resources();   // empty unless the program links a table made by pmrc
std::optional<std::span<const uint8_t>> find_resource(ULONG type, ULONG id);

}  // namespace pm::res
