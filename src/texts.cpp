#include "src/texts.h"

#include <string>

namespace corvadel {

shell::Texts player_texts(std::string_view product) {
  const std::string name(product);
  return {
      .menu = {.program_menu = name,
               .file_menu = "File",
               .edit_menu = "Edit",
               .view_menu = "View",
               .window_menu = "Window",
               .help_menu = "Help",
               .about = "About " + name,
               .quit = "Quit " + name,
               .close_window = "Close Window",
               .undo = "Undo",
               .redo = "Redo",
               .cut = "Cut",
               .copy = "Copy",
               .paste = "Paste",
               .select_all = "Select All",
               .reload = "Reload",
               .zoom_in = "Zoom In",
               .zoom_out = "Zoom Out",
               .actual_size = "Actual Size",
               .mute = "Mute",
               .full_screen = "Toggle Full Screen",
               .minimize = "Minimize",
               .zoom = "Zoom",
               .maximize = "Maximize",
               .clear_data = "Clear Game Data\u2026"},
      .clear_data = {.title = "Clear Game Data",
                     .text = "Clear all game data?",
                     .detail = "You will be signed out, and everything the game keeps on this computer, such as "
                               "settings and saved games, will be deleted. This cannot be undone.",
                     .safe_answer = "_Cancel",
                     .risky_answer = "C_lear Data"},
      .leave_to_clear = {.title = "Leave Game",
                         .text = "Leave the game to clear its data?",
                         .detail = "The game asks you to stay: something may not be saved yet. If you stay, the game "
                                   "data is not cleared.",
                         .safe_answer = "_Stay",
                         .risky_answer = "_Leave"},
  };
}

}  // namespace corvadel
