// How a name's beginning and ending are told, for every command: letters in either case, as the
// file systems that users pass these names between (FAT, NTFS, a camera's card) treat them.
#pragma once

#include <string_view>

namespace floxa::tool {

// Whether `name` begins, or ends, with `part` (given in lower case), its letters A to Z in either
// case and every other byte as it is.
bool StartsWithIgnoringCase(std::string_view name, std::string_view part);
bool EndsWithIgnoringCase(std::string_view name, std::string_view part);

}  // namespace floxa::tool
