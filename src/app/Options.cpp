#include "app/Options.h"

#include <CLI/CLI.hpp>

namespace dm {

ParseResult ParseOptions(int argc, const char* const* argv) {
    ParseResult r;
    Options& o = r.options;
    CLI::App app{"Dunmarrow: fight zombies and skeletons through eighteen missions.", "dunmarrow"};
    app.set_version_flag("--version", std::string("dunmarrow ") + DUNMARROW_VERSION);
    app.add_flag("--headless", o.headless, "Run without a window or sound (the default without a display)");
    app.add_option("--frames", o.frames, "Stop after this many frames and print a summary")
        ->check(CLI::Range(0, 100000000));
    app.add_option("--seed", o.seed, "Seed the random generator");
    app.add_option("--save", o.savePath, "Keep the saved game in this file instead of the user's data folder");
    app.add_option("--content", o.contentDir, "Read scenes and assets from this folder")->check(CLI::ExistingDirectory);
    app.add_option("--scene", o.scene, "Start in this scene");
    app.add_flag("-v,--verbose", o.verbose, "Print the development log");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        r.exitCode = app.exit(e);
        if (*r.exitCode != 0) r.exitCode = 2;
    }
    return r;
}

}  // namespace dm
