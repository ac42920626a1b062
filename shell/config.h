#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "shell/bridge/permissions.h"
#include "shell/texts.h"

namespace shell {

// A file compiled into the program and served under the local asset scheme.
// The bytes are not copied: their storage must outlive the application.
struct Asset {
  std::string mime_type;
  std::span<const std::uint8_t> bytes;
};

// An image as raw 8-bit RGBA rows, without padding. The pixels are not copied:
// their storage must outlive the application. An empty image (0x0, no pixels)
// means none.
struct RgbaImage {
  int width = 0;
  int height = 0;
  std::span<const std::uint8_t> pixels;
};

// What the shell needs to know about the application it runs.
struct AppConfig {
  std::string product_name;
  std::string version;
  std::string identifier;  // reverse-DNS; names the data folders and the single-instance bus name
  std::string description;
  std::string package_name;  // the program's name on disk
  std::vector<std::string> authors;
  std::string package_type;             // how the program was packaged ("deb"); empty when not known
  std::vector<std::string> icon_paths;  // the icon set shipped with the program
  RgbaImage default_window_icon;
  // Embedded files by absolute path ("/index.html"). A path with no asset of
  // its own is answered with "/index.html".
  std::map<std::string, Asset> assets;
  std::optional<std::string> content_security_policy;  // sent with every asset when set
  // The global through which top-level pages reach the bridge; empty for none.
  std::string page_bridge_global;
  PagePermissions permissions;  // checked on every bridge call
  Texts texts;                  // every text the shell shows the player
};

}  // namespace shell
