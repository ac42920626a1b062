#pragma once
// Every text the shell shows a player, handed over by the program: the shell
// has no words of its own.

#include <string>

namespace shell {

// The default menu bar's menus and the program's own items, which pages' menus
// may show too. Labels may mark a mnemonic with "_".
struct MenuTexts {
  std::string program_menu, file_menu, edit_menu, view_menu, window_menu, help_menu;
  std::string about, quit, close_window, undo, redo, cut, copy, paste, select_all, reload, zoom_in, zoom_out,
      actual_size, mute, full_screen, minimize, maximize, clear_data;
};

// A question whose safe answer is the default. Answers mark a mnemonic with "_".
struct QuestionTexts {
  std::string title, text, detail, safe_answer, risky_answer;
};

struct Texts {
  MenuTexts menu;
  QuestionTexts clear_data;      // before the website data is deleted
  QuestionTexts leave_to_clear;  // when the page asks to stay as it is left for the clearing
};

}  // namespace shell
