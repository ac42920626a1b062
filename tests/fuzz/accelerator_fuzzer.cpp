// The accelerator parser on whatever a page may write as a menu item's
// shortcut: nothing crashes; what parses names one key the menus know, reads
// the same in any case and takes one more modifier it lacks; what does not
// parse is refused with an error that quotes it.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "shell/operations/accelerator.h"

namespace {

std::string with_case(std::string_view text, int (*change)(int)) {
  std::string changed(text);
  std::transform(changed.begin(), changed.end(), changed.begin(),
                 [change](unsigned char c) { return static_cast<char>(change(c)); });
  return changed;
}

// An X keysym name: "n", "5", "F12", "Page_Up", "bracketleft".
bool is_keysym_name(const std::string& key) {
  if (key.empty() || key.size() > 12) return false;
  if (key.size() == 1) return std::islower(static_cast<unsigned char>(key[0])) || std::isdigit(key[0]);
  return std::all_of(key.begin(), key.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto parsed = shell::parse_accelerator(text);
  for (auto change : {::tolower, ::toupper}) {
    const auto again = shell::parse_accelerator(with_case(text, change));
    FUZZ_CHECK(static_cast<bool>(again) == static_cast<bool>(parsed));
    if (parsed) FUZZ_CHECK(*again == *parsed);
  }
  if (!parsed) {
    const std::string& message = parsed.error().message;
    FUZZ_CHECK(message.starts_with("invalid accelerator \""));
    FUZZ_CHECK(message.find(text) != std::string::npos);
    return 0;
  }
  FUZZ_CHECK(is_keysym_name(parsed->key));
  if (!parsed->alt) {
    const auto more = shell::parse_accelerator("Alt+" + std::string(text));
    FUZZ_CHECK(more && more->alt && more->key == parsed->key && more->control == parsed->control &&
               more->shift == parsed->shift && more->super == parsed->super);
  }
  return 0;
}
