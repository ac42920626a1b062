#pragma once

#include <set>
#include <string>
#include <string_view>

namespace shell {

// The shell's default operation set: every operation the shell defines for
// pages, including those of groups a build may leave out (images, menus, tray
// icons, developer tools), which the bridge then answers as not available.
// Operations that move, resize, close, navigate or retitle are not in it.
std::set<std::string, std::less<>> default_operations();
// Whether `name` is one of those: any other name a page calls is one of the program's commands.
bool is_shell_operation(std::string_view name);

}  // namespace shell
