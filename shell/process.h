#pragma once
// Starting other programs: fire and forget.

#include <string>
#include <vector>

#include "shell/result.h"

namespace shell {

// Starts `program`, looked up through PATH, with `arguments` handed over each as
// one argument (no shell is involved). The child inherits standard input, output
// and error, and is never waited for: this returns as soon as the program has
// started or failed to start, and the child never lingers as a zombie however
// long it runs. Arguments end at their first NUL byte, as every argument does.
Status start_program(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace shell
