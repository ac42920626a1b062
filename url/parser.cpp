// The basic URL parser: one loop over a switch on the state, each branch
// following the step of the same name in the URL Standard.

#include <cstring>
#include <optional>

#include "url/detail/encode_sets.h"
#include "url/detail/host.h"
#include "url/detail/parts.h"
#include "url/detail/scheme.h"
#include "url/detail/state.h"
#include "url/detail/utf8.h"
#include "url/parse.h"

namespace url {

namespace {

using detail::append_encoded;
using detail::ByteClass;
using detail::Parts;
using detail::State;

// Cannot clash with a real byte, because at() returns bytes as 0 to 255.
constexpr int eof = -1;

// Where the states that copy input stop: at a byte to percent-encode or at a
// delimiter of theirs.
constexpr ByteClass path_stops{0x21, "\"#<>?^`{}/"};
// Special URLs also end a segment at '\\'; other URLs copy that byte through unchanged, as
// path_stops lacks it.
constexpr ByteClass special_path_stops{0x21, "\"#<>?^`{}/\\"};
// The space is a stop so that the opaque path state can look at the byte after it before choosing
// how to write it.
constexpr ByteClass opaque_path_stops{0x20, "?# "};
// The backslash is listed for all schemes, but the authority state's predicate accepts it only
// when the URL is special.
constexpr ByteClass authority_stops{0, "@/?#\\", false};
// Brackets are stops so that the host state can tell a ':' inside "[::1]" from the one before a
// port.
constexpr ByteClass host_stops{0, ":[]/?#\\", false};

// Takes an int so that eof can be tested like any byte; it falls outside both ranges.
bool is_ascii_alpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(int c) { return c >= '0' && c <= '9'; }
char ascii_lower(int c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); }
bool is_scheme_code_point(char c) { return is_ascii_alpha(c) || is_ascii_digit(c) || c == '+' || c == '-' || c == '.'; }

// Only `a` is folded, so `b` must already be lower case: "%2E" matches "%2e", but not the other
// way round.
bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ascii_lower(a[i]) != b[i]) return false;
  return true;
}

// An escaped dot counts as a dot, so "/a/%2E/b" resolves to "/a/b".
bool is_single_dot_segment(std::string_view s) { return s == "." || equals_ignoring_case(s, "%2e"); }

bool is_double_dot_segment(std::string_view s) {
  return s == ".." || equals_ignoring_case(s, ".%2e") || equals_ignoring_case(s, "%2e.") ||
         equals_ignoring_case(s, "%2e%2e");
}

bool is_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_ascii_alpha(s[0]) && (s[1] == ':' || s[1] == '|');
}

// The stored path needs only this form, since end_path_segment has already turned '|' into ':'
// there.
bool is_normalized_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_ascii_alpha(s[0]) && s[1] == ':';
}

// "Starts with a Windows drive letter": a drive letter, then the end or one
// of / \ ? #.
bool starts_with_windows_drive_letter(std::string_view s) {
  // Only the first two bytes are tested as the letter; "C|x" then fails on its third byte and is
  // an ordinary name.
  if (s.size() < 2 || !is_windows_drive_letter(s.substr(0, 2))) return false;
  if (s.size() == 2) return true;
  char c = s[2];
  return c == '/' || c == '\\' || c == '?' || c == '#';
}

// The first segment of a path kept as "/seg1/seg2".
std::string_view first_segment(std::string_view path) {
  // Without this, substr(1) on an empty path would throw.
  if (path.empty()) return {};
  // For "/C:/x" the next '/' is at 3, so 3 - 1 = 2 bytes give "C:". With no second '/', npos - 1
  // is still huge and substr stops at the end.
  return path.substr(1, path.find('/', 1) - 1);
}

// Serves one run() only: the constructor clears the caller's record, run() fills it, and the flags
// below are never reset. The input, base and record are all held by view, pointer or reference, so
// they must outlive the parser.
class Parser {
 public:
  Parser(std::string_view input, const Url* base, Parts& record) : input_(input), base_(base), url_(record) {
    url_.clear();
  }

  // Returns nullopt on success. After a failure the record may be half filled and must not be
  // serialized.
  std::optional<Failure> run();

 private:
  // Without the cast, byte 0xFF would read as -1 where char is signed and be taken for eof.
  int at(std::size_t i) const { return i < input_.size() ? static_cast<unsigned char>(input_[i]) : eof; }
  std::string_view from(std::size_t start, std::size_t end) const { return input_.substr(start, end - start); }

  void set_scheme_from(std::string_view scheme) {
    url_.scheme.assign(scheme);
    classify_scheme();
  }
  // Must run whenever the scheme changes: is_file() and is_separator() read what it stores, not
  // the scheme text.
  void classify_scheme() {
    url_.scheme_kind = detail::classify_scheme(url_.scheme);
    url_.special = url_.scheme_kind != detail::SchemeKind::other;
  }
  bool is_file() const { return url_.scheme_kind == detail::SchemeKind::file; }
  // The pieces come from a serialized URL and are already encoded, so they are copied without
  // encoding them again. A missing port becomes -1.
  void copy_base_authority() {
    url_.username.assign(base_->username());
    url_.password.assign(base_->password());
    url_.host_kind = base_->host_kind();
    url_.host.assign(base_->hostname());
    auto port = base_->port_number();
    url_.port = port ? *port : -1;
  }
  void copy_base_path() { url_.path.assign(base_->pathname()); }
  // The flag is copied apart from the text because an empty query ("a?") differs from no query
  // ("a").
  void copy_base_query() {
    auto query = base_->query();
    url_.has_query = query.has_value();
    url_.query.assign(query.value_or(""));
  }
  // The flag is set even if no bytes follow, which keeps the '?' of "a?" in the href. Clearing
  // drops a query copied from the base.
  void start_query() {
    url_.has_query = true;
    url_.query.clear();
  }
  void start_fragment() {
    url_.has_fragment = true;
    url_.fragment.clear();
  }
  bool is_separator(int c) const { return c == '/' || (url_.special && c == '\\'); }

  // Removes the last path segment, but never a file URL's lone drive letter.
  void shorten_path() {
    // "/a/b" becomes "/a", "/a/" also becomes "/a" by losing its empty last segment, and "/a"
    // becomes "".
    std::string& path = url_.path;
    std::size_t last = path.rfind('/');
    if (last == std::string::npos) return;
    // A last '/' at 0 means a single segment, so "/C:" stays while "/C:/x" still shrinks to "/C:".
    if (is_file() && last == 0 && is_normalized_windows_drive_letter(first_segment(path))) return;
    path.resize(last);
  }

  // Hosts of special and other URLs follow different rules, so url_.special must be settled before
  // this call.
  std::optional<Failure> set_host(std::string_view buffer) {
    auto kind = detail::parse_host(buffer, !url_.special, url_.host);
    if (!kind) return kind.error();
    url_.host_kind = *kind;
    return std::nullopt;
  }

  // Appends input from `p` on to `out` up to the first byte of `stops` that
  // `is_delimiter` accepts (or the end), percent-encoding the other bytes of
  // `stops`; returns that byte's position.
  template <const ByteClass& stops, class IsDelimiter>
  std::size_t append_until(std::size_t p, std::string& out, IsDelimiter is_delimiter) const {
    // Plain runs are copied in bulk. For `a"b/c` in a path, "a" is copied, the quote is escaped,
    // "b" is copied, and the position of '/' is returned.
    for (;;) {
      std::size_t run = detail::find_first<stops>(input_.substr(p));
      out.append(input_.data() + p, run);
      p += run;
      // The end is tested first, so input_[p] is never read past the input.
      if (p == input_.size() || is_delimiter(static_cast<unsigned char>(input_[p]))) return p;
      detail::append_escape(out, static_cast<unsigned char>(input_[p]));
      ++p;
    }
  }

  // The position of the first byte of `stops` at or after `p` that
  // `is_delimiter` accepts, or the end.
  template <const ByteClass& stops, class IsDelimiter>
  std::size_t scan_until(std::size_t p, IsDelimiter is_delimiter) const {
    // The loop's ++p steps over a stop that the predicate turned down; the end check returns
    // before p can pass the input's size.
    for (;; ++p) {
      p += detail::find_first<stops>(input_.substr(p));
      if (p == input_.size() || is_delimiter(static_cast<unsigned char>(input_[p]))) return p;
    }
  }

  void end_path_segment(int c);
  // The '/' goes in first and its position is kept, so that end_path_segment can cut the whole
  // segment off again.
  void open_path_segment() {
    segment_start_ = url_.path.size();
    url_.path += '/';
    segment_open_ = true;
  }

  std::string_view input_;
  const Url* base_;
  Parts& url_;
  std::size_t buffer_start_ = 0;   // where the authority or host being read starts
  std::size_t segment_start_ = 0;  // the '/' before the path segment being read
  // Lets the file host state hand over a segment it has already written, so the path state does
  // not add a second '/'.
  bool segment_open_ = false;
  bool at_sign_seen_ = false;
  bool inside_brackets_ = false;
  bool password_token_seen_ = false;
  unsigned port_ = 0;
  // Tells "host:", which is allowed and means no port, from "host:0".
  bool port_has_digits_ = false;
};

// The path state's step for a segment's end: resolve "." and "..", and turn
// a file URL's "C|" into "C:". The segment was written into the path as read.
void Parser::end_path_segment(int c) {
  std::string& path = url_.path;
  std::string_view segment = std::string_view(path).substr(segment_start_ + 1);
  // Records whether another segment will follow. If so, open_path_segment writes the next '/'; if
  // not, a dot segment must leave one behind itself.
  bool slash = is_separator(c);
  if (is_double_dot_segment(segment)) {
    // "/a/b/.." is cut to "/a/b", shortened to "/a", and ends as "/a/". With more input, as in
    // "/a/b/../c", it stays "/a" until "/c" is added.
    path.resize(segment_start_);
    shorten_path();
    if (!slash) path += '/';
  } else if (is_single_dot_segment(segment)) {
    path.resize(segment_start_);
    if (!slash) path += '/';
  } else if (is_file() && segment_start_ == 0 && is_windows_drive_letter(segment)) {
    // The path is "/C|" at this point, so index 2 is the '|'.
    path[2] = ':';
  }
  segment_open_ = false;
}

// In each branch, `break` means the byte is used up and the loop moves on, while `continue` hands
// the same position to the new state. A branch that moves p and then breaks must reload c, since
// the check after the switch ends the parse on eof.
std::optional<Failure> Parser::run() {
  State state = State::scheme_start;
  for (std::size_t p = 0;;) {
    int c = at(p);
    switch (state) {
      case State::scheme_start:
        // Empty input gives eof here, which is no letter, so it is handled as a relative
        // reference.
        if (is_ascii_alpha(c)) {
          url_.scheme.push_back(ascii_lower(c));
          state = State::scheme;
          break;
        }
        state = State::no_scheme;
        continue;

      case State::scheme: {
        std::size_t start = p;
        while (p < input_.size() && is_scheme_code_point(input_[p])) ++p;
        url_.scheme.append(from(start, p));
        // Relies on scheme_start having stored the first letter, to which the rest of the run was
        // just appended.
        for (char& ch : url_.scheme) ch = ascii_lower(ch);
        c = at(p);
        if (c == ':') {
          // Comes before the branches below, which all depend on the scheme's kind.
          classify_scheme();
          if (is_file()) {
            state = State::file;
          } else if (url_.special && base_ != nullptr && base_->scheme() == url_.scheme) {
            // With an https base, "https:foo" can still be relative; the next state decides by
            // looking for "//".
            state = State::special_relative_or_authority;
          } else if (url_.special) {
            state = State::special_authority_slashes;
          } else if (at(p + 1) == '/') {
            state = State::path_or_authority;
            // Skips the ':' here and lets the loop's own step skip the '/', so the next state sees
            // the byte after "sc:/".
            ++p;
          } else {
            url_.opaque_path = true;
            state = State::opaque_path;
          }
          break;
        }
        // Not a scheme after all: start over, reading the input as relative.
        url_.scheme.clear();
        state = State::no_scheme;
        p = 0;
        continue;
      }

      case State::no_scheme:
        // An opaque path has no segments to resolve against, so with such a base only a fragment
        // is accepted: "#x" on "mailto:a" gives "mailto:a#x".
        if (base_ == nullptr || (base_->has_opaque_path() && c != '#')) return Failure::missing_scheme_non_relative_url;
        if (base_->has_opaque_path()) {
          set_scheme_from(base_->scheme());
          url_.path.assign(base_->pathname());
          url_.opaque_path = true;
          copy_base_query();
          start_fragment();
          state = State::fragment;
          break;
        }
        // A file base needs its own state because drive letters change how its path is resolved.
        state = base_->scheme() != "file" ? State::relative : State::file;
        continue;

      case State::special_relative_or_authority:
        if (c == '/' && at(p + 1) == '/') {
          state = State::special_authority_ignore_slashes;
          ++p;
          break;
        }
        state = State::relative;
        continue;

      case State::path_or_authority:
        if (c == '/') {
          state = State::authority;
          buffer_start_ = p + 1;
          break;
        }
        // The one '/' already passed is not lost: the path state writes it when it opens the first
        // segment.
        state = State::path;
        continue;

      case State::relative:
        // Must precede is_separator(), whose answer for '\\' depends on the scheme just taken from
        // the base.
        set_scheme_from(base_->scheme());
        if (is_separator(c)) {
          state = State::relative_slash;
          break;
        }
        // Everything but the fragment is taken from the base, then the input replaces parts of it.
        // Empty input keeps path and query, "?q" replaces the query, and "#f" only adds a
        // fragment.
        copy_base_authority();
        copy_base_path();
        copy_base_query();
        if (c == '?') {
          start_query();
          state = State::query;
        } else if (c == '#') {
          start_fragment();
          state = State::fragment;
        } else if (c != eof) {
          url_.has_query = false;
          url_.query.clear();
          // Drops the base's last segment: "/dir/page" becomes "/dir", and input "x" then makes it
          // "/dir/x".
          shorten_path();
          state = State::path;
          continue;
        }
        break;

      case State::relative_slash:
        if (url_.special && (c == '/' || c == '\\')) {
          state = State::special_authority_ignore_slashes;
          break;
        }
        if (c == '/') {
          state = State::authority;
          buffer_start_ = p + 1;
          break;
        }
        // A single leading slash, as in "/x", keeps the base's authority but builds the path from
        // nothing.
        copy_base_authority();
        state = State::path;
        continue;

      case State::special_authority_slashes:
        if (c == '/' && at(p + 1) == '/') {
          state = State::special_authority_ignore_slashes;
          ++p;
          break;
        }
        // Missing slashes are tolerated for special URLs, so "https:a.example" and
        // "https:/a.example" also reach the authority.
        state = State::special_authority_ignore_slashes;
        continue;

      case State::special_authority_ignore_slashes:
        if (c == '/' || c == '\\') break;
        state = State::authority;
        // Set only once the run of slashes is over, so extra ones never become part of the host.
        buffer_start_ = p;
        continue;

      case State::authority:
        // Everything up to the last '@' is userinfo; the first ':' in it
        // separates username from password. Other bytes wait in the buffer.
        p = scan_until<authority_stops>(p, [&](int b) { return b == '@' || is_separator(b) || b == '?' || b == '#'; });
        c = at(p);
        if (c == '@') {
          // Chosen before the loop below, because an earlier '@' belongs to whichever part the
          // previous piece ended in.
          std::string& target = password_token_seen_ ? url_.password : url_.username;
          // A second '@' shows that the first was not the last, so that one is data: "a@b@host"
          // gives the username "a%40b".
          if (at_sign_seen_) target += "%40";
          at_sign_seen_ = true;
          for (char b : from(buffer_start_, p)) {
            // Only the first ':' is dropped; later ones go into the password.
            if (b == ':' && !password_token_seen_) {
              password_token_seen_ = true;
              continue;
            }
            append_encoded(password_token_seen_ ? url_.password : url_.username, static_cast<unsigned char>(b),
                           detail::userinfo_set);
          }
          buffer_start_ = p + 1;
          break;
        }
        if (at_sign_seen_ && buffer_start_ == p) return Failure::host_missing;
        // Goes back to just after the last '@', because the scan above ran past the ':' and
        // brackets that the host state must see.
        p = buffer_start_;
        state = State::host;
        continue;

      case State::host:
        p = scan_until<host_stops>(
            p, [&](int b) { return b == ':' || b == '[' || b == ']' || is_separator(b) || b == '?' || b == '#'; });
        c = at(p);
        if (c == ':' && !inside_brackets_) {
          if (buffer_start_ == p) return Failure::host_missing;
          if (auto failure = set_host(from(buffer_start_, p))) return failure;
          state = State::port;
          break;
        }
        if (c == eof || is_separator(c) || c == '?' || c == '#') {
          if (url_.special && buffer_start_ == p) return Failure::host_missing;
          if (auto failure = set_host(from(buffer_start_, p))) return failure;
          state = State::path_start;
          continue;
        }
        // Each bracket is stepped over and the scan goes on, so the whole "[::1]" stays in the
        // buffer for set_host.
        if (c == '[') inside_brackets_ = true;
        if (c == ']') inside_brackets_ = false;
        break;

      case State::port:
        if (is_ascii_digit(c)) {
          // Values past 65535 are all alike: stop growing there.
          if (port_ <= 65535) port_ = port_ * 10 + static_cast<unsigned>(c - '0');
          // The value cannot overflow: the last step starts from 65535 at most, giving no more
          // than 655359.
          port_has_digits_ = true;
          break;
        }
        if (c == eof || is_separator(c) || c == '?' || c == '#') {
          if (port_has_digits_) {
            if (port_ > 65535) return Failure::port_out_of_range;
            int port = static_cast<int>(port_);
            url_.port = port == detail::default_port(url_.scheme_kind) ? -1 : port;
          }
          state = State::path_start;
          continue;
        }
        return Failure::port_invalid;

      case State::file:
        // Needed when this state is reached from a relative input, where no scheme has been
        // stored. The empty host set next makes even "file:x" serialize with "//".
        set_scheme_from("file");
        url_.host_kind = HostKind::empty;
        url_.host.clear();
        if (c == '/' || c == '\\') {
          state = State::file_slash;
          break;
        }
        if (base_ != nullptr && base_->scheme() == "file") {
          url_.host_kind = base_->host_kind();
          url_.host.assign(base_->hostname());
          copy_base_path();
          copy_base_query();
          if (c == '?') {
            start_query();
            state = State::query;
          } else if (c == '#') {
            start_fragment();
            state = State::fragment;
          } else if (c != eof) {
            url_.has_query = false;
            url_.query.clear();
            // Input that names its own drive, such as "D:/x", discards the base's path instead of
            // being added to it.
            if (!starts_with_windows_drive_letter(input_.substr(p)))
              shorten_path();
            else
              url_.path.clear();
            state = State::path;
            continue;
          }
          break;
        }
        state = State::path;
        continue;

      case State::file_slash:
        if (c == '/' || c == '\\') {
          state = State::file_host;
          buffer_start_ = p + 1;
          break;
        }
        if (base_ != nullptr && base_->scheme() == "file") {
          url_.host_kind = base_->host_kind();
          url_.host.assign(base_->hostname());
          std::string_view base_drive = first_segment(base_->pathname());
          if (!starts_with_windows_drive_letter(input_.substr(p)) && is_normalized_windows_drive_letter(base_drive)) {
            url_.path += '/';
            url_.path += base_drive;
          }
        }
        state = State::path;
        continue;

      case State::file_host:
        if (c == eof || c == '/' || c == '\\' || c == '?' || c == '#') {
          // A file host is not split at '@' or ':'; the whole buffer goes to set_host.
          std::string_view buffer = from(buffer_start_, p);
          if (is_windows_drive_letter(buffer)) {
            // "file://C|/x": the drive letter is the first path segment.
            open_path_segment();
            // Written with its '|' still in place; the path state finds the segment open, and
            // end_path_segment corrects it.
            url_.path += buffer;
            state = State::path;
          } else if (buffer.empty()) {
            url_.host_kind = HostKind::empty;
            url_.host.clear();
            state = State::path_start;
          } else {
            if (auto failure = set_host(buffer)) return failure;
            if (url_.host == "localhost") {
              url_.host_kind = HostKind::empty;
              url_.host.clear();
            }
            state = State::path_start;
          }
          continue;
        }
        break;

      case State::path_start:
        if (url_.special) {
          state = State::path;
          if (c == '/' || c == '\\') break;
          continue;
        }
        if (c == '?') {
          start_query();
          state = State::query;
        } else if (c == '#') {
          start_fragment();
          state = State::fragment;
        } else if (c != eof) {
          state = State::path;
          if (c != '/') continue;
        }
        break;

      case State::path: {
        // Each pass handles one segment. After the last '/' of "/a/" the state runs once more at
        // eof and opens an empty segment, which keeps the trailing slash.
        if (!segment_open_) open_path_segment();
        auto is_delimiter = [&](int b) { return is_separator(b) || b == '?' || b == '#'; };
        p = url_.special ? append_until<special_path_stops>(p, url_.path, is_delimiter)
                         : append_until<path_stops>(p, url_.path, is_delimiter);
        c = at(p);
        // Runs for every ending, eof included, so that a final "." or ".." is resolved too.
        end_path_segment(c);
        if (c == '?') {
          start_query();
          state = State::query;
        } else if (c == '#') {
          start_fragment();
          state = State::fragment;
        }
        break;
      }

      case State::opaque_path: {
        p = append_until<opaque_path_stops>(p, url_.path, [](int b) { return b == '?' || b == '#' || b == ' '; });
        c = at(p);
        if (c == '?') {
          start_query();
          state = State::query;
        } else if (c == '#') {
          start_fragment();
          state = State::fragment;
        } else if (c == ' ') {
          // A space right before the query or fragment is encoded, so the
          // path does not end in a space that reparsing would strip.
          int next = at(p + 1);
          // Spaces are handled one per pass: in "x  ?q" the first is followed by a space and
          // stays, the second becomes "%20".
          url_.path += next == '?' || next == '#' ? "%20" : " ";
        }
        break;
      }

      case State::query: {
        auto is_hash = [](int b) { return b == '#'; };
        p = url_.special ? append_until<detail::special_query_set>(p, url_.query, is_hash)
                         : append_until<detail::query_set>(p, url_.query, is_hash);
        c = at(p);
        if (c == '#') {
          start_fragment();
          state = State::fragment;
        }
        break;
      }

      case State::fragment:
        append_encoded<detail::fragment_set>(url_.fragment, input_.substr(p));
        // The fragment takes all that is left, any further '#' included, so p and c are moved to
        // the end to stop the loop.
        p = input_.size();
        c = eof;
        break;
    }
    // Tested only after the state has handled eof, so each state can finish its work at the end of
    // the input.
    if (c == eof) return std::nullopt;
    ++p;
  }
}

// Without the cast, bytes from 0x80 up would be negative where char is signed and be trimmed as
// well.
bool is_c0_control_or_space(char c) { return static_cast<unsigned char>(c) <= 0x20; }

}  // namespace

Result<Url> parse(std::string_view input, const Url* base) {
  // Checked against the length as given, before trimming.
  if (input.size() > max_input_length) return Failure::input_too_long;
  while (!input.empty() && is_c0_control_or_space(input.front())) input.remove_prefix(1);
  while (!input.empty() && is_c0_control_or_space(input.back())) input.remove_suffix(1);

  // Tabs and newlines are removed, and invalid UTF-8 repaired, before
  // parsing. Printable ASCII, the usual input, needs neither.
  std::string cleaned;  // used only when the input must be rewritten
  if (detail::find_first<detail::c0_control_set>(input) != input.size()) {
    auto contains = [&](char ch) { return std::memchr(input.data(), ch, input.size()) != nullptr; };
    if (contains('\t') || contains('\n') || contains('\r')) {
      cleaned.reserve(input.size());
      for (char c : input)
        if (c != '\t' && c != '\n' && c != '\r') cleaned.push_back(c);
      input = cleaned;
    }
    if (!detail::is_valid_utf8(input)) {
      // Built in a second string because input may be a view of cleaned, which must not change
      // while it is being read.
      std::string repaired;
      detail::append_utf8_lossy(repaired, input);
      cleaned = std::move(repaired);
      input = cleaned;
    }
  }

  // The record is built in buffers reused across parses on a thread, so a
  // parse allocates only the resulting Url's string once they have grown.
  thread_local Parts record;
  auto failure = Parser(input, base, record).run();
  // The record is serialized only when run() reported no failure.
  Result<Url> result = failure ? Result<Url>(*failure) : Result<Url>(serialize(record));
  constexpr std::size_t kept_capacity = 1 << 16;
  // Comes after serialize(), which still reads the record; the result holds its own string. The
  // limit is 65536 bytes of cleaned input.
  if (input.size() > kept_capacity) record = Parts{};  // let go of what a huge input grew
  return result;
}

}  // namespace url
