#pragma once
// The URL library: the WHATWG URL parser, its serializer and getters, and the
// standard's percent-encoding and form-urlencoded helpers. No GTK or GLib.
//
//   #include "url/url.h"
//   if (auto u = url::parse("https://play.example/?t=%2Fa")) {
//     for (auto& [name, value] : url::parse_form_urlencoded(u->query().value_or(""))) ...
//   }

#include "url/encoding.h"
#include "url/parse.h"
#include "url/record.h"
#include "url/result.h"
