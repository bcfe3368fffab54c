/*
 * Turns argv into Options with CLI11. The options are bound by reference to the result's own
 * fields, so parsing fills them directly; a few go through local variables and are carried over
 * once parsing has succeeded. Values are checked and conflicting options refused during the parse,
 * so RunGame can rely on the ranges and exclusions set here. Help, the version and errors all
 * arrive as a ParseError and become an exit code.
 */
#include "app/Options.h"

#include <CLI/CLI.hpp>

#include "core/PrefKeys.h"

namespace dm {

namespace {

// "1280x720" into its two numbers.
struct SizeValidator : CLI::Validator {
    // CLI11 takes an empty string from func_ as acceptance and anything else as the error message.
    SizeValidator() {
        name_ = "WxH";
        func_ = [](const std::string& s) -> std::string {
            int w = 0, h = 0;
            char x = 0, rest = 0;
            // The fourth field catches trailing text: "1280x720" fills three fields and passes,
            // "1280x720p" fills four and "1280" only one, so both are refused.
            if (std::sscanf(s.c_str(), "%d%c%d%c", &w, &x, &h, &rest) != 3 || (x != 'x' && x != 'X') ||
                w < 160 || h < 90 || w > 16384 || h > 16384)
                return "expected a size such as 1280x720 (at least 160x90), got " + s;
            return {};
        };
    }
};

// An empty name would quietly mean the default place.
struct NameGiven : CLI::Validator {
    NameGiven(const std::string& what, const std::string& shown) : CLI::Validator(shown) {
        // `what` is captured by value because the validator outlives the strings it was made from.
        func_ = [what](const std::string& s) { return s.empty() ? "expected " + what + ", got \"\"" : ""; };
    }
};

}  // namespace

ParseResult ParseOptions(int argc, const char* const* argv) {
    ParseResult r;
    Options& o = r.options;
    CLI::App app{"Dunmarrow: fight zombies and skeletons through eighteen missions.", "dunmarrow"};
    app.set_version_flag("--version", std::string("dunmarrow ") + DUNMARROW_VERSION);
    app.add_flag("--headless", o.headless, "Run without a window or sound (the default without a display)");
    auto* full =
        app.add_flag("--fullscreen", o.fullscreen, "Start in full screen (Alt+Enter or F11 toggles)");
    bool windowed = false;
    app.add_flag("--windowed", windowed, "Start in a window (the default)")->excludes(full);
    std::string size;
    auto* sized = app.add_option("--size", size, "Window size, or the picture size of a headless screenshot")
                      ->check(SizeValidator());
    // Zero is allowed and lets the run go on without a frame limit.
    app.add_option("--frames", o.frames, "Stop after this many frames and print a summary")
        ->check(CLI::Range(0, 100000000));
    auto* seed = app.add_option("--seed", o.seed, "Seed the random generator");
    auto* save = app.add_option("--save", o.savePath,
                                "Keep the saved game in this file instead of the user's data folder")
                     ->check(NameGiven("a file name", "FILE"));
    app.add_option("--content", o.contentDir, "Read scenes and assets from this folder")
        ->check(CLI::ExistingDirectory);
    app.add_option("--cache", o.cacheDir,
                   "Keep the rendered sounds in this folder instead of the user's cache folder")
        ->check(NameGiven("a folder name", "DIR"));
    auto* scene = app.add_option("--scene", o.scene, "Start in this scene");
    auto* mission =
        app.add_option("--mission", o.mission,
                       "Go straight into this mission (1 to " + std::to_string(PrefKeys::MissionCount) + ")")
            ->check(CLI::Range(1, PrefKeys::MissionCount))
            ->excludes(scene);
    app.add_flag("--autoplay", o.autoplay,
                 "Let the built-in player play through the on-screen controls: the given mission, or every "
                 "mission the map offers; the run ends back on the map");
    app.add_option("--screenshot", o.screenshot, "Save a PNG picture of a frame (see --screenshot-frame)");
    app.add_option("--screenshot-frame", o.screenshotFrame, "The frame for --screenshot (default: the last)")
        ->check(CLI::Range(1, 100000000));
    auto* record = app.add_option("--record", o.record,
                                  "Keep the seed and every frame's input in this file, to be played again "
                                  "with --replay")
                       ->check(NameGiven("a file name", "FILE"));
    // A recording brings its own seed, save, scene, mission and screen size, so options that would
    // set these are refused rather than ignored.
    auto* replay =
        app.add_option("--replay", o.replay,
                       "Play a recording back headless, printing the state every 60 frames; stops where it "
                       "departs from the recording")
            ->check(NameGiven("a file name", "FILE"))
            ->excludes(record)
            ->excludes(scene)
            ->excludes(mission)
            ->excludes(seed)
            ->excludes(save)
            ->excludes(sized)
            ->excludes(full);
    auto* balance =
        app.add_option(
               "--balance", o.balance,
               "Autoplay every mission this many times with different seeds, as many runs at once as "
               "there are cores, and write a report with plots (see --report); each run starts from a "
               "fresh save, or from a copy of --save FILE")
            ->check(CLI::Range(1, 100000))
            ->excludes(record)
            ->excludes(replay)
            ->excludes(scene)
            ->excludes(mission);
    app.add_option("--report", o.report, "The folder of the --balance report (default: balance)")
        ->check(NameGiven("a folder name", "DIR"))
        ->needs(balance);
    app.add_option("--jobs", o.jobs, "How many --balance runs at once (default: one per core)")
        ->check(CLI::Range(1, 1024))
        ->needs(balance);
    std::string checkDir;
    // The folder may be left out, so an empty checkDir does not tell whether the option was given;
    // its count does.
    auto* check =
        app.add_option("--check-content", checkDir,
                       "Check every content file of a folder (the game's own by default), print each "
                       "mistake and exit")
            ->expected(0, 1);
    bool keepRunning = false;
    app.add_option("--write-icon", o.writeIcon, "Write the game's icon (256x256 PNG) to this file and exit")
        ->check(NameGiven("a file name", "FILE"));
    app.add_flag("--keep-running-unfocused", keepRunning,
                 "Keep playing while the window is in the background (it pauses and mutes by default)");
    app.add_flag("-v,--verbose", o.verbose, "Print the development log");
    try {
        app.parse(argc, argv);
        // Done after the parse, when the validator has already vouched for the form. %*c skips the
        // "x" without storing it, so 1280x720 sets the width to 1280 and the height to 720;
        // without --size the defaults stay.
        if (!size.empty()) std::sscanf(size.c_str(), "%d%*c%d", &o.width, &o.height);
        // Given without a folder, this stores an empty string, which differs from an unset
        // optional and which CheckContentFolder reads as the default folder.
        if (check->count() > 0) o.checkContent = checkDir;
        if (windowed) o.fullscreen = false;
        // The flag is worded the other way round from the field, hence the negation.
        o.pauseWhenUnfocused = !keepRunning;
    } catch (const CLI::ParseError& e) {
        // exit prints the text and returns 0 for help and the version. CLI11 has a different code
        // for each sort of error; these are folded into the usual status 2 for a bad command line.
        r.exitCode = app.exit(e);
        if (*r.exitCode != 0) r.exitCode = 2;
    }
    return r;
}

}  // namespace dm
