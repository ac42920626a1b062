#pragma once
// Reading an operation's JSON arguments; a missing or mistyped one is
// answered with argument_error, naming it and the operation.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/bridge/bridge.h"

namespace shell {

Result<std::string> string_argument(const nlohmann::json& args, std::string_view operation, const char* name);
// Absent or null gives nothing.
Result<std::optional<std::string>> optional_string_argument(const nlohmann::json& args, std::string_view operation,
                                                            const char* name);
Result<std::int64_t> integer_argument(const nlohmann::json& args, std::string_view operation, const char* name);
Result<bool> boolean_argument(const nlohmann::json& args, std::string_view operation, const char* name);
Result<double> number_argument(const nlohmann::json& args, std::string_view operation, const char* name);
Result<std::vector<std::string>> string_list_argument(const nlohmann::json& args, std::string_view operation,
                                                      const char* name);

// Bytes as pages send them: an array of numbers from 0 to 255, which is what
// Array.from(new Uint8Array(buffer)) gives.
Result<std::vector<std::uint8_t>> byte_array_argument(const nlohmann::json& args, std::string_view operation,
                                                      const char* name);

}  // namespace shell
