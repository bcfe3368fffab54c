#include "app/App.h"

#include <CLI/CLI.hpp>
#include <cstdio>

#include "platform/Audio.h"
#include "platform/Log.h"
#include "platform/World.h"

namespace dm {

int RunApp(int argc, char** argv) {
    CLI::App app{"Dunmarrow: a side-scrolling action game", "dunmarrow"};
    app.set_version_flag("--version", std::string("dunmarrow ") + DUNMARROW_VERSION);
    bool headless = false;
    int frames = 0;
    app.add_flag("--headless", headless, "Run without a window or sound");
    app.add_option("--frames", frames, "Stop after this many frames")->check(CLI::NonNegativeNumber);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    }
    StderrLogSink logToStderr(LogLevel::Warning);
    Log::AddSink(&logToStderr);
    World world;
    StartAudio(world, std::string(DUNMARROW_SOURCE_CONTENT) + "/audio", headless);
    world.RegisterScene("Home", [](World&) { return true; });
    world.LoadSceneNow("Home");
    for (int i = 0; i < frames; ++i) world.StepFixed();
    std::printf("scene %s, %d frames, %.2f s\n", world.activeScene().c_str(), frames, world.time().time);
    Log::RemoveSink(&logToStderr);
    return 0;
}

}  // namespace dm
