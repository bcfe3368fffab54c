#pragma once
// The command line.

#include <optional>
#include <string>
#include <vector>

namespace dm {

struct Options {
    bool headless = false;
    std::optional<int> frames;  // stop after this many frames
    std::optional<unsigned> seed;
    std::string savePath;       // empty: the user's data folder
    std::string contentDir;     // empty: the content folder beside the executable or the source tree
    std::string scene = "Home";
    bool verbose = false;
};

struct ParseResult {
    Options options;
    // Set when the process should exit at once (help, version or an error) with this status.
    std::optional<int> exitCode;
};

// Parses argv; help, version and errors are printed here (errors on stderr, pointing to --help).
ParseResult ParseOptions(int argc, const char* const* argv);

}  // namespace dm
