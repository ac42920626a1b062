#pragma once

#include <cstdint>
#include <span>

// Files compiled into the program by the build.
namespace corvadel::embedded {

std::span<const std::uint8_t> start_page();                // frontend/index.html with the settings filled in
std::span<const std::uint8_t> window_icon_rgba();          // icons/32x32.png as raw RGBA
std::span<const std::uint8_t> link_interception_script();  // src/link_interception.js with the settings filled in

}  // namespace corvadel::embedded
