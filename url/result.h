#pragma once
// The outcome of parsing: a value, or the reason the input is not a URL.

#include <cassert>
#include <optional>
#include <string_view>
#include <utility>

namespace url {

// Why parsing failed. The names follow the validation errors that make the
// parser return failure, so a reason can be looked up by its name.
enum class Failure {
  input_too_long,                   // over max_input_length bytes
  missing_scheme_non_relative_url,  // no scheme, and no usable base
  host_missing,                     // "https://", "https://user@", "http://:80"
  host_invalid_code_point,          // an opaque host holds a forbidden code point
  domain_to_ascii,                  // IDNA processing rejected the domain
  domain_invalid_code_point,        // the domain holds a forbidden code point
  ipv4_invalid,                     // a host ending in a number is not an IPv4 address
  ipv4_out_of_range,                // an IPv4 number part is too large
  ipv6_invalid,                     // "[...]" is not a valid IPv6 address
  port_invalid,                     // a non-digit in the port
  port_out_of_range,                // port above 65535
};

// A short, stable name for the reason, such as "port-out-of-range".
std::string_view describe(Failure failure);

// A value of T or a Failure, in the manner of std::expected (C++23):
//   if (auto u = url::parse(s)) use(u->href()); else log(url::describe(u.error()));
template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}   // NOLINT: implicit by design
  Result(Failure failure) : failure_(failure) {}  // NOLINT: implicit by design

  bool has_value() const { return value_.has_value(); }
  explicit operator bool() const { return has_value(); }

  // A temporary Result hands its value out by move only; `->` needs an lvalue,
  // so `url::parse(s)->pathname()` cannot leave a view into freed memory.
  const T& operator*() const& {
    assert(has_value());
    return *value_;
  }
  T operator*() && {
    assert(has_value());
    return std::move(*value_);
  }
  const T* operator->() const& {
    assert(has_value());
    return &*value_;
  }
  const T* operator->() const&& = delete;
  const T& value() const& { return value_.value(); }
  T value() && { return std::move(value_.value()); }

  // Only meaningful when has_value() is false.
  Failure error() const {
    assert(!has_value());
    return failure_;
  }

 private:
  std::optional<T> value_;
  Failure failure_{};
};

}  // namespace url
