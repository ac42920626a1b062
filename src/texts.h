#pragma once

#include <string_view>

#include "shell/texts.h"

namespace corvadel {

// The words the window speaks to the player, naming the program `product`.
shell::Texts player_texts(std::string_view product);

}  // namespace corvadel
