#pragma once
// Reading JSON content with comments, within bounds, and naming places inside it for errors.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace dm {

using Json = nlohmann::json;

struct JsonLimits {
    size_t maxBytes = 4u << 20;  // a scene with its whole interface stays far below this
    int maxDepth = 64;           // objects and lists inside each other
};

// The place of a value inside a file as a JSON pointer ("/components/2/maxHorizontalSpeed").
std::string JsonPointer(std::string_view base, std::string_view key);
std::string JsonPointer(std::string_view base, size_t index);

// A value as an error message shows it: text and numbers as written, containers by what they are.
std::string DescribeJson(const Json& v);

// Parses text (comments allowed); on failure appends "DISPLAY: message" to errors.
std::optional<Json> ParseJson(std::string_view text, std::string_view display,
                              std::vector<std::string>& errors, const JsonLimits& limits = {});

// Reads and parses a file; a missing, unreadable or oversized file is an error like any other.
std::optional<Json> ReadJsonFile(const std::filesystem::path& file, std::string_view display,
                                 std::vector<std::string>& errors, const JsonLimits& limits = {});

}  // namespace dm
