#pragma once
// JSON text from other tools may escape lone UTF-16 surrogates ("\ud800"),
// which have no UTF-8 form. A browser turns them into U+FFFD before parsing a
// URL; this does the same to the escapes, so the JSON parser accepts the text.

#include <string>

namespace url::tools {

// Rewrites every \uD800-\uDFFF escape that is not part of a valid surrogate
// pair as \uFFFD.
std::string replace_lone_surrogate_escapes(std::string json);

}  // namespace url::tools
