// A steady frame of the real game, headless: the content loaded as the game loads it, the mission
// scene "GamePlay" (and the front end "Home") stepped at the fixed step. Reported per frame, with
// heap allocations per frame.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "AllocationCounter.h"
#include "app/Game.h"
#include "app/GameKinds.h"
#include "core/PrefKeys.h"
#include "platform/content/ContentLoader.h"
#include "platform/save/PrefStore.h"
#include "platform/scene/World.h"

namespace {

using namespace dm;

struct Game {
    ContentLoader content{DefaultContentDir()};
    World world;

    explicit Game(int mission) {
        RegisterGameKinds();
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

void Report(benchmark::State& state, size_t allocations) {
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
}

void BM_GamePlayFrame(benchmark::State& state) {
    Game g(static_cast<int>(state.range(0)));
    size_t before = gAllocations;
    for (auto _ : state)
        g.world.StepFixed();
    Report(state, gAllocations - before);
}
BENCHMARK(BM_GamePlayFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_HomeFrame(benchmark::State& state) {
    Game g(0);
    size_t before = gAllocations;
    for (auto _ : state)
        g.world.StepFixed();
    Report(state, gAllocations - before);
}
BENCHMARK(BM_HomeFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
