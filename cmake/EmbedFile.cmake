# Writes a C++ source defining `std::span<const std::uint8_t> NAME()` holding
# the bytes of INPUT. Run as: cmake -DINPUT=... -DOUTPUT=... -DNAME=... -P EmbedFile.cmake
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n    " bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
"// Generated from ${INPUT}; do not edit.
#include <cstdint>
#include <span>

namespace corvadel::embedded {

std::span<const std::uint8_t> ${NAME}() {
  static constexpr std::uint8_t kBytes[${size} + 1] = {
    ${bytes}
  };
  return {kBytes, ${size}};
}

}  // namespace corvadel::embedded
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
