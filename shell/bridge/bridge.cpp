/*
 * Builds the one error text for a bad argument, such as: invalid args `id` for command `open`: not
 * a number.
 */
#include "shell/bridge/bridge.h"

namespace shell {

Error argument_error(std::string_view command, std::string_view argument, std::string_view problem) {
  return Error{"invalid args `" + std::string(argument) + "` for command `" + std::string(command) +
               "`: " + std::string(problem)};
}

}  // namespace shell
