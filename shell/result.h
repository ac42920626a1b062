#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace shell {

// A failure the caller may report; the message is meant for people.
struct Error {
  std::string message;
};

// Success carries nothing, failure carries an Error: `if (auto error = f())`.
using Status = std::optional<Error>;

// A value or the Error that prevented it.
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::move(value)) {}
  Result(Error error) : state_(std::move(error)) {}

  explicit operator bool() const { return std::holds_alternative<T>(state_); }
  T& operator*() { return std::get<T>(state_); }
  const T& operator*() const { return std::get<T>(state_); }
  T* operator->() { return &std::get<T>(state_); }
  const T* operator->() const { return &std::get<T>(state_); }
  const Error& error() const { return std::get<Error>(state_); }

 private:
  std::variant<T, Error> state_;
};

}  // namespace shell
