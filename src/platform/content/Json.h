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

// Why a text was not taken as JSON.
struct JsonTextError {
    std::string pointer;   // the value being read when it went wrong; empty for the text as a whole
    std::string position;  // "line 2, column 18", where the parser stopped; empty when it cannot tell
    std::string reason;    // "syntax error while parsing value - unexpected ','", "duplicate key \"speed\""
    bool syntax = false;   // not JSON at all, as opposed to JSON that breaks a rule (a limit, a key twice)

    // "parse error at line 2, column 18: ..." for syntax, "REASON at POSITION" otherwise.
    std::string Message() const;
};

// Parses text (comments allowed). Besides broken syntax and the limits, refuses a number beyond the
// range of a double and a key given twice in one object (the later one would win without a word).
std::optional<Json> ParseJsonText(std::string_view text, JsonTextError& error, const JsonLimits& limits = {});

// ParseJsonText; on failure appends "DISPLAY: POINTER: message" to errors.
std::optional<Json> ParseJson(std::string_view text, std::string_view display,
                              std::vector<std::string>& errors, const JsonLimits& limits = {});

// Reads and parses a file; a missing, unreadable or oversized file is an error like any other.
std::optional<Json> ReadJsonFile(const std::filesystem::path& file, std::string_view display,
                                 std::vector<std::string>& errors, const JsonLimits& limits = {});

}  // namespace dm
