// Output that appears under its own name only once it is whole: written under a temporary name
// in the same directory (so that the rename stays on one file system), then renamed over the
// target. A failure removes the temporary file and leaves any earlier file of that name alone.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace floxa::tool {

// ".LEAF.partPID" beside `path`.
std::string TemporaryName(const std::string& path);

// Renames `temporary` to `path`; on failure removes `temporary` and gives the reason.
bool CommitOutput(const std::string& temporary, const std::string& path, std::string& error);

void DiscardOutput(const std::string& temporary);

// The whole of `bytes` to `path` through a temporary name; false with the reason.
bool WriteOutputFile(const std::string& path, std::span<const std::uint8_t> bytes, std::string& error);

}  // namespace floxa::tool
