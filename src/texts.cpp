/*
 * Fills the shell's text structure with the English menu labels and the wording of two questions,
 * working the product name into the program menu, About and Quit.
 */
#include "src/texts.h"

#include <string>

namespace corvadel {

// `product` enters the labels unescaped, so an underscore in it would be read as a mnemonic mark.
// Mnemonics are spread over different letters where labels start alike: "Cu_t" leaves C to
// "_Copy", and "Mi_nimize" and "Ma_ximize" use n and x.
shell::Texts player_texts(std::string_view product) {
  const std::string name(product);
  // The initializers must keep the order in which shell/texts.h declares the fields, and a field
  // left out compiles as an empty text. In both questions the answer that changes nothing belongs
  // in safe_answer, since that one is the default.
  return {
      .menu = {.program_menu = name,
               .file_menu = "_File",
               .edit_menu = "_Edit",
               .view_menu = "_View",
               .window_menu = "_Window",
               .help_menu = "_Help",
               .about = "_About " + name,
               .quit = "_Quit " + name,
               .close_window = "_Close Window",
               .undo = "_Undo",
               .redo = "_Redo",
               .cut = "Cu_t",
               .copy = "_Copy",
               .paste = "_Paste",
               .select_all = "Select _All",
               .reload = "_Reload",
               .zoom_in = "Zoom _In",
               .zoom_out = "Zoom _Out",
               .actual_size = "_Actual Size",
               .mute = "_Mute",
               .full_screen = "Toggle _Full Screen",
               .minimize = "Mi_nimize",
               .maximize = "Ma_ximize",
               .clear_data = "C_lear Game Data\u2026"},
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
