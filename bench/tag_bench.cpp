// Finding objects by tag, as zombies find the hero and bullets their targets, in scenes of N objects:
// one "Player", fifty "Enemy" (ten of them put away), the rest untagged. The peer is what the tag
// index replaced: a pass over every object comparing tag names, with the same active check. The
// player is made last (the scan's worst case, a hero spawned late) or halfway (its average case):
// the second argument, 1 or 0.
//
//   cmake --preset bench >/dev/null && cmake --build --preset bench -j 3 --target tag_bench
//   build/bench/tag_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>

#include <vector>

#include "platform/scene/World.h"

namespace {

struct Street {
    dm::World w;
    std::vector<dm::SceneObject*> all;  // for the peer
    Street(int n, bool playerLast) {
        const int player = playerLast ? n - 1 : n / 2;
        for (int i = 0; i < n; ++i) {
            dm::SceneObject* o = w.CreateObject("o");
            if (i >= n - 51 && i < n - 1) {
                o->tag = "Enemy";
                if (i % 5 == 0) o->SetActive(false);
            }
            if (i == player) o->tag = "Player";
            all.push_back(o);
        }
    }
};

dm::SceneObject* ScanFirst(const std::vector<dm::SceneObject*>& all, std::string_view tag) {
    for (dm::SceneObject* o : all)
        if (!o->isTemplate() && o->tag == tag && o->activeInHierarchy()) return o;
    return nullptr;
}

void ScanAll(const std::vector<dm::SceneObject*>& all, std::string_view tag,
             std::vector<dm::SceneObject*>& out) {
    for (dm::SceneObject* o : all)
        if (!o->isTemplate() && o->tag == tag && o->activeInHierarchy()) out.push_back(o);
}

void BM_FindWithTag(benchmark::State& state) {
    Street s(static_cast<int>(state.range(0)), state.range(1) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(s.w.FindWithTag("Player"));
}
BENCHMARK(BM_FindWithTag)->ArgsProduct({{100, 1000, 10000}, {0, 1}});

void BM_FindWithTagByScan(benchmark::State& state) {
    Street s(static_cast<int>(state.range(0)), state.range(1) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(ScanFirst(s.all, "Player"));
}
BENCHMARK(BM_FindWithTagByScan)->ArgsProduct({{100, 1000, 10000}, {0, 1}});

void BM_FindObjectsWithTag(benchmark::State& state) {
    Street s(static_cast<int>(state.range(0)), state.range(1) != 0);
    std::vector<dm::SceneObject*> out;
    out.reserve(64);
    for (auto _ : state) {
        out.clear();
        s.w.FindObjectsWithTag("Enemy", out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_FindObjectsWithTag)->ArgsProduct({{100, 1000, 10000}, {1}});

void BM_FindObjectsWithTagByScan(benchmark::State& state) {
    Street s(static_cast<int>(state.range(0)), state.range(1) != 0);
    std::vector<dm::SceneObject*> out;
    out.reserve(64);
    for (auto _ : state) {
        out.clear();
        ScanAll(s.all, "Enemy", out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_FindObjectsWithTagByScan)->ArgsProduct({{100, 1000, 10000}, {1}});

}  // namespace

BENCHMARK_MAIN();
