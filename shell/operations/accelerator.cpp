/*
 * Turns a shortcut written as text into modifier flags and one X keysym name, or into an error
 * that quotes the text. parse_accelerator cuts the text at plus signs from left to right: each
 * part before the last must name a modifier, and the last must be a key that key_name knows. Words
 * are compared in lower case, so the spellings listed here must be lower case too.
 */
#include "shell/operations/accelerator.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <utility>

namespace shell {
namespace {

std::string lower(std::string_view text) {
  std::string result(text);
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which a
  // plain char above 127 may be.
  std::transform(result.begin(), result.end(), result.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return result;
}

// Named keys by their lower-case names, with their keysym names.
constexpr std::pair<std::string_view, std::string_view> kNamedKeys[] = {
    {"space", "space"},
    {"tab", "Tab"},
    {"enter", "Return"},
    {"return", "Return"},
    {"esc", "Escape"},
    {"escape", "Escape"},
    {"backspace", "BackSpace"},
    {"delete", "Delete"},
    {"del", "Delete"},
    {"insert", "Insert"},
    {"home", "Home"},
    {"end", "End"},
    {"pageup", "Page_Up"},
    {"pagedown", "Page_Down"},
    {"up", "Up"},
    {"down", "Down"},
    {"left", "Left"},
    {"right", "Right"},
    {"plus", "plus"},
    {"+", "plus"},
    {"-", "minus"},
    {"minus", "minus"},
    {"=", "equal"},
    {",", "comma"},
    {".", "period"},
    {"/", "slash"},
    {";", "semicolon"},
    {"'", "apostrophe"},
    {"[", "bracketleft"},
    {"]", "bracketright"},
    {"\\", "backslash"},
    {"`", "grave"},
};

std::optional<std::string> key_name(std::string_view key) {
  // A single letter or digit is its own keysym name; "N" becomes "n" and does not imply Shift.
  if (key.size() == 1 && std::isalnum(static_cast<unsigned char>(key[0]))) return lower(key);
  const std::string name = lower(key);
  // At most two digits follow the "f", so std::stoi cannot overflow. "f12" gives "F12"; "f0",
  // "f05" and "f25" fall through to the table, which has none of them.
  if (name.size() >= 2 && name.size() <= 3 && name[0] == 'f' &&
      std::all_of(name.begin() + 1, name.end(), [](unsigned char c) { return std::isdigit(c); })) {
    const int number = std::stoi(name.substr(1));
    if (number >= 1 && number <= 24 && name[1] != '0') return "F" + std::to_string(number);
  }
  for (const auto& [written, keysym] : kNamedKeys) {
    if (written == name) return std::string(keysym);
  }
  return std::nullopt;
}

// The modifier flag a word names, or null when it names none.
bool Accelerator::*modifier(const std::string& word) {
  if (word == "cmdorctrl" || word == "commandorcontrol" || word == "ctrl" || word == "control") {
    // Although control is the first member, a pointer to it is not the null member pointer, so
    // callers can test the result as a condition.
    return &Accelerator::control;
  }
  if (word == "shift") return &Accelerator::shift;
  if (word == "alt" || word == "option") return &Accelerator::alt;
  if (word == "super" || word == "cmd" || word == "command" || word == "meta") return &Accelerator::super;
  return nullptr;
}

Error invalid(std::string_view text, const std::string& why) {
  return Error{"invalid accelerator \"" + std::string(text) + "\": " + why};
}

}  // namespace

Result<Accelerator> parse_accelerator(std::string_view text) {
  Accelerator accelerator;
  std::string_view rest = text;
  while (true) {
    // "+" ends each part, except as the key itself ("Ctrl++" is Ctrl and Plus).
    std::size_t plus = rest.size() > 1 ? rest.find('+', 1) : std::string_view::npos;
    const std::string_view part = rest.substr(0, plus);
    if (plus == std::string_view::npos) {
      if (part.empty()) return invalid(text, "no key");
      if (modifier(lower(part))) return invalid(text, "no key after the modifiers");
      auto key = key_name(part);
      if (!key) return invalid(text, "unknown key \"" + std::string(part) + "\"");
      accelerator.key = std::move(*key);
      return accelerator;
    }
    bool Accelerator::*flag = modifier(lower(part));
    if (!flag) return invalid(text, "unknown modifier \"" + std::string(part) + "\"");
    // "CmdOrCtrl+Ctrl+N" ends here, since both words set control.
    if (accelerator.*flag) return invalid(text, "\"" + std::string(part) + "\" given twice");
    accelerator.*flag = true;
    // For "Ctrl++" the search from index 1 finds 4; dropping 5 characters leaves "+", which is too
    // short to be split and is taken as the key.
    rest.remove_prefix(plus + 1);
  }
}

}  // namespace shell
