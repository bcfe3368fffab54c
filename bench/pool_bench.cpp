// Spawning a free pooled instance and despawning it: heap allocations per operation and time, as the
// number of free instances grows. The peer is what the pool replaces: making a copy of the template
// and destroying it at the end of the frame.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>

#include "AllocationCounter.h"
#include "platform/scene/World.h"
#include "world/SmartPool.h"

namespace {

// Resets itself when enabled, as bullets and effects do.
class Fuse : public dm::Behaviour {
    DM_KIND(Fuse)
public:
    float left = 0;
    void OnEnable() override { left = 2; }
    void OnDisable() override { left = 0; }
};

dm::SceneObject* MakeBullet(dm::World& w) {
    dm::SceneObject* t = w.CreateTemplate("Bullet");
    t->AddComponent<Fuse>();
    w.CreateObject("Trail", t)->AddComponent<Fuse>();
    return t;
}

void BM_PoolSpawnDespawn(benchmark::State& state) {
    dm::World w;
    dm::SceneObject* bullet = MakeBullet(w);
    dm::SmartPool::Preload(bullet, static_cast<int>(state.range(0)));
    float x = 0;
    size_t before = gAllocations;
    for (auto _ : state) {
        dm::SceneObject* b = dm::SmartPool::Spawn(bullet, {x, 1, 0}, dm::Quat::Identity());
        benchmark::DoNotOptimize(b);
        dm::SmartPool::Despawn(b);
        x += 0.5f;
    }
    state.counters["allocs_per_op"] =
        benchmark::Counter(static_cast<double>(gAllocations - before), benchmark::Counter::kAvgIterations);
    state.counters["free"] =
        static_cast<double>(dm::SmartPool::Instance()->FindPool(bullet)->inactive.size());
}
BENCHMARK(BM_PoolSpawnDespawn)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);

// The peer: a fresh copy each time, destroyed at the end of its frame.
void BM_InstantiateDestroy(benchmark::State& state) {
    dm::World w;
    dm::SceneObject* bullet = MakeBullet(w);
    for (int i = 0; i < state.range(0); ++i)
        w.Instantiate(*bullet, dm::Vec3{}, dm::Quat::Identity());
    float x = 0;
    size_t before = gAllocations;
    for (auto _ : state) {
        dm::SceneObject* b = w.Instantiate(*bullet, dm::Vec3{x, 1, 0}, dm::Quat::Identity());
        benchmark::DoNotOptimize(b);
        w.Destroy(b);
        w.StepFixed();
        x += 0.5f;
    }
    state.counters["allocs_per_op"] =
        benchmark::Counter(static_cast<double>(gAllocations - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_InstantiateDestroy)->Arg(10)->Arg(10000);

// The frame alone, to read the peer's figure against.
void BM_EmptyFrame(benchmark::State& state) {
    dm::World w;
    dm::SceneObject* bullet = MakeBullet(w);
    for (int i = 0; i < state.range(0); ++i)
        w.Instantiate(*bullet, dm::Vec3{}, dm::Quat::Identity());
    for (auto _ : state)
        w.StepFixed();
}
BENCHMARK(BM_EmptyFrame)->Arg(10)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
