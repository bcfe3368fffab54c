// A steady frame of the real game, headless: the content loaded as the game loads it, then the
// mission scene "GamePlay" (or the front end "Home") stepped at the fixed step, with heap allocations
// per frame. The baseline in the same run is the same frame with the UI gathered and laid out afresh,
// as it was every frame before the UI kept its layout.
//
//   cmake --preset bench && cmake --build --preset bench -j 3 --target frame_bench
//   build/bench/frame_bench

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "AllocationCounter.h"
#include "app/Game.h"
#include "app/GameKinds.h"
#include "core/PrefKeys.h"
#include "platform/content/ContentLoader.h"
#include "platform/input/Input.h"
#include "platform/render/RenderService.h"
#include "platform/save/PrefStore.h"
#include "platform/scene/World.h"
#include "platform/ui/Ui.h"

namespace {

using namespace dm;

enum class Drawn { Headless, OffScreen };

struct Game {
    ContentLoader content{DefaultContentDir()};
    World world;

    Game(int mission, Drawn drawn) {
        RegisterGameKinds();
        if (drawn == Drawn::OffScreen)
            world.Service<RenderService>().SetBackend(std::make_unique<SoftwareBackend>(1280, 720));
        if (!PrepareWorld(world, content) || !world.LoadSceneNow("Home")) std::abort();
        world.StepFixed();
        if (mission > 0) {
            world.prefs().SetInt(PrefKeys::CurrentMission, mission);
            if (!world.LoadSceneNow("GamePlay")) std::abort();
        }
        // Past the loading bar, the first ticks and the caches filling.
        for (int i = 0; i < 300; ++i)
            world.StepFixed();
    }
};

void Run(benchmark::State& state, Game& g, bool layoutEveryFrame = false) {
    UiSystem& ui = g.world.Service<UiSystem>();
    size_t before = gAllocations;
    uint64_t layouts = ui.layoutCount();
    for (auto _ : state) {
        if (layoutEveryFrame) ui.Layout();
        g.world.StepFixed();
    }
    auto perFrame = [&](double n) { return benchmark::Counter(n / static_cast<double>(state.iterations())); };
    state.counters["allocs/frame"] = perFrame(static_cast<double>(gAllocations - before));
    state.counters["layouts/frame"] = perFrame(static_cast<double>(ui.layoutCount() - layouts));
}

void BM_GamePlay(benchmark::State& state) {
    Game g(static_cast<int>(state.range(0)), Drawn::Headless);
    Run(state, g);
}
BENCHMARK(BM_GamePlay)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_GamePlay_LayoutEveryFrame(benchmark::State& state) {
    Game g(static_cast<int>(state.range(0)), Drawn::Headless);
    Run(state, g, true);
}
BENCHMARK(BM_GamePlay_LayoutEveryFrame)->Arg(1)->Unit(benchmark::kMicrosecond);

// A finger held on the street, as a thumb on the joystick would be.
void BM_GamePlay_FingerHeld(benchmark::State& state) {
    Game g(1, Drawn::Headless);
    g.world.Service<Input>().FingerDown({400, 500});
    g.world.StepFixed();
    Run(state, g);
}
BENCHMARK(BM_GamePlay_FingerHeld)->Unit(benchmark::kMicrosecond);

// Drawn off-screen: the sprites and the UI's pictures and labels too.
void BM_GamePlay_OffScreen(benchmark::State& state) {
    Game g(1, Drawn::OffScreen);
    Run(state, g);
}
BENCHMARK(BM_GamePlay_OffScreen)->Unit(benchmark::kMicrosecond);

void BM_Home(benchmark::State& state) {
    Game g(0, Drawn::Headless);
    Run(state, g);
}
BENCHMARK(BM_Home)->Unit(benchmark::kMicrosecond);

void BM_Home_LayoutEveryFrame(benchmark::State& state) {
    Game g(0, Drawn::Headless);
    Run(state, g, true);
}
BENCHMARK(BM_Home_LayoutEveryFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
