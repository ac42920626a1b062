#pragma once

#include <set>
#include <string>

namespace shell {

// The shell's default operation set: every operation the shell defines for
// pages, including those of groups a build may leave out (images, menus, tray
// icons, developer tools), which the bridge then answers as not available.
// Operations that move, resize, close, navigate or retitle are not in it.
std::set<std::string, std::less<>> default_operations();

}  // namespace shell
