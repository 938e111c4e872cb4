# Writes OUT, a C++ source that holds the bytes of MODULE as CoreModule(); an empty module when
# MODULE is empty or missing. Run at build time, so the file is rewritten whenever the module is.
if(MODULE AND EXISTS "${MODULE}")
  file(READ "${MODULE}" hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
else()
  set(bytes "")
endif()
file(WRITE "${OUT}.new" "// Made at build time from ${MODULE}.
#include \"tools/authoring/exportpage.h\"

namespace floxa::tool {
namespace {
const std::uint8_t kModule[] = {0,
${bytes}};
}  // namespace

std::span<const std::uint8_t> CoreModule() { return std::span(kModule).subspan(1); }

}  // namespace floxa::tool
")
file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.new")
