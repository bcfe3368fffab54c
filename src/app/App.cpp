#include "app/App.h"

#include <cstdio>
#include <cstdlib>

#include "app/Options.h"
#include "platform/Log.h"
#include "platform/World.h"

namespace dm {

namespace {

bool DisplayAvailable() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && *driver) return std::string(driver) != "dummy" && std::string(driver) != "offscreen";
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

}  // namespace

int RunApp(int argc, char** argv) {
    ParseResult parsed = ParseOptions(argc, argv);
    if (parsed.exitCode) return *parsed.exitCode;
    Options& o = parsed.options;
    StderrLogSink stderrSink(o.verbose ? LogLevel::Info : LogLevel::Warning);
    Log::AddSink(&stderrSink);

    bool headless = o.headless || !DisplayAvailable();
    int frames = o.frames.value_or(headless ? 600 : 0);

    World world;
    if (o.seed) world.random().Seed(*o.seed);
    world.RegisterScene("Home", [](World&) { return true; });
    int status = world.LoadSceneNow(o.scene) ? 0 : 1;
    for (int i = 0; status == 0 && i < frames; ++i) world.StepFixed();
    std::printf("dunmarrow: scene %s, %llu frames, %.2f s of game time, %s\n", world.activeScene().c_str(),
                static_cast<unsigned long long>(world.time().frameCount), world.time().time,
                headless ? "headless" : "window");
    Log::RemoveSink(&stderrSink);
    return status;
}

}  // namespace dm
