/*
 * Turns the members of a call's JSON object into typed C++ values, or into an error that names the
 * operation and the key. Each reader looks its key up through one shared helper, checks the JSON
 * type strictly, and only then converts, so a mismatch comes back as an error instead of an
 * exception from the JSON library. The list readers are all or nothing: one bad element rejects
 * the whole array.
 */
#include "shell/operations/operation_args.h"

namespace shell {
namespace {

// A null value counts as absent, and so does every key when `args` is not an object. The pointer
// leads into `args`, so it is good only while `args` lives unchanged.
const nlohmann::json* find_argument(const nlohmann::json& args, const char* name) {
  if (!args.is_object()) return nullptr;
  auto found = args.find(name);
  return found == args.end() || found->is_null() ? nullptr : &*found;
}

}  // namespace

Result<std::string> string_argument(const nlohmann::json& args, std::string_view operation, const char* name) {
  const nlohmann::json* value = find_argument(args, name);
  if (!value) return argument_error(operation, name, "missing required key");
  if (!value->is_string()) return argument_error(operation, name, "expected a string");
  return value->get<std::string>();
}

Result<std::optional<std::string>> optional_string_argument(const nlohmann::json& args, std::string_view operation,
                                                            const char* name) {
  // Only absence gives an empty optional. A value of another type, such as 5, still goes through
  // string_argument and fails there.
  if (!find_argument(args, name)) return std::optional<std::string>{};
  auto value = string_argument(args, operation, name);
  if (!value) return value.error();
  return std::optional<std::string>{std::move(*value)};
}

Result<std::int64_t> integer_argument(const nlohmann::json& args, std::string_view operation, const char* name) {
  const nlohmann::json* value = find_argument(args, name);
  if (!value) return argument_error(operation, name, "missing required key");
  // Judged by how the number is stored, not by its value: 3.0 is held as floating point and is
  // refused.
  if (!value->is_number_integer()) return argument_error(operation, name, "expected an integer");
  return value->get<std::int64_t>();
}

Result<bool> boolean_argument(const nlohmann::json& args, std::string_view operation, const char* name) {
  const nlohmann::json* value = find_argument(args, name);
  if (!value) return argument_error(operation, name, "missing required key");
  if (!value->is_boolean()) return argument_error(operation, name, "expected a boolean");
  return value->get<bool>();
}

Result<double> number_argument(const nlohmann::json& args, std::string_view operation, const char* name) {
  const nlohmann::json* value = find_argument(args, name);
  if (!value) return argument_error(operation, name, "missing required key");
  // Integers pass too and are converted, so 3 gives 3.0.
  if (!value->is_number()) return argument_error(operation, name, "expected a number");
  return value->get<double>();
}

Result<std::vector<std::string>> string_list_argument(const nlohmann::json& args, std::string_view operation,
                                                      const char* name) {
  const nlohmann::json* value = find_argument(args, name);
  if (!value) return argument_error(operation, name, "missing required key");
  if (!value->is_array()) return argument_error(operation, name, "expected an array of strings");
  std::vector<std::string> strings;
  for (const auto& item : *value) {
    if (!item.is_string()) return argument_error(operation, name, "expected an array of strings");
    strings.push_back(item.get<std::string>());
  }
  return strings;
}

Result<std::vector<std::uint8_t>> byte_array_argument(const nlohmann::json& args, std::string_view operation,
                                                      const char* name) {
  constexpr const char* kExpected = "expected an array of numbers from 0 to 255";
  const nlohmann::json* value = find_argument(args, name);
  if (!value) return argument_error(operation, name, "missing required key");
  if (!value->is_array()) return argument_error(operation, name, kExpected);
  std::vector<std::uint8_t> bytes;
  bytes.reserve(value->size());
  for (const auto& item : *value) {
    // Parsed JSON stores integers from 0 up as unsigned, so -1 and 1.5 fail the first test. The
    // range is checked at 64 bits, before the cast below, which would turn 256 into 0.
    if (!item.is_number_unsigned() || item.get<std::uint64_t>() > 255)
      return argument_error(operation, name, kExpected);
    bytes.push_back(static_cast<std::uint8_t>(item.get<std::uint64_t>()));
  }
  return bytes;
}

}  // namespace shell
