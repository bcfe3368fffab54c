#pragma once
// The command line.

#include <optional>
#include <string>

namespace dm {

struct Options {
    bool headless = false;
    bool fullscreen = false;
    int width = 1280, height = 720;  // the window, or the off-screen picture of a headless run
    std::optional<int> frames;       // stop after this many frames
    std::optional<unsigned> seed;
    std::string savePath;    // empty: the user's data folder
    std::string contentDir;  // empty: the content folder of the source tree
    std::string cacheDir;    // rendered sounds; empty: the user's cache folder
    std::string scene = "Home";
    std::optional<int> mission;  // go straight into this mission
    bool autoplay = false;       // the built-in player plays
    std::string screenshot;      // a PNG of the frame given by screenshotFrame (the last one by default)
    std::optional<int> screenshotFrame;
    std::string record;                       // keep the run's input in this file
    std::string replay;                       // play this recording back
    int balance = 0;                          // autoplay every mission this many times, with a report
    std::string report = "balance";           // the report's folder
    int jobs = 0;                             // balance runs at once; 0: one per core
    std::optional<std::string> checkContent;  // check this folder and exit
    std::string writeIcon;                    // write the icon as a PNG there and exit
    bool pauseWhenUnfocused = true;  // stop the clock and the sound while the window is in the background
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
