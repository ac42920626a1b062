#pragma once

#include <functional>
#include <string>

#include "url/url.h"

namespace shell {

struct Size {
  int width = 0;
  int height = 0;
};

enum class NavigationDecision { Allow, Block };

// Asked before every navigation in every frame, with the target already parsed.
using NavigationHandler = std::function<NavigationDecision(const url::Url&)>;

// Everything needed to create a window with its web view.
struct WindowDescription {
  std::string label;
  std::string start_path = "index.html";  // relative to the local asset scheme's root
  std::string title;
  Size inner_size{800, 600};  // of the web view, menu bar excluded
  Size min_inner_size{0, 0};
  bool resizable = true;
  bool centered = false;
  // Opens as the user left it at the last run (size, maximized, position,
  // zoom, sound), kept in the application's state folder.
  bool remembered = false;
  // Runs at document start in top-level documents only; empty for none.
  std::string initialization_script;
  // Empty to allow every navigation.
  NavigationHandler navigation_handler;
  // HTML shown in place of the start page when the web content process keeps
  // dying (a blank page when empty); reloading it loads the start page again.
  std::string crash_notice_html;
};

}  // namespace shell
