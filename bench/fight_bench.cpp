// A crowded fight, headless: mission 1's street with the hero, 200 zombies of the content's
// "Zombie" chasing him and 300 bullets of the content's "BulletSmg" in flight, stepped at the fixed
// step. The bullets fly both ways along the street from random places and hit zombies on their way
// (blood, the hit slow-down, the flinch); the zombies walk, turn, attack and sort by height.
//
// To keep the frame steady the bench, between frames, sends each zombie that has come within two
// units of the hero back to a far end of the street, fires a new bullet for each one gone back to
// its pool, and empties the headless sound recorder (a test facility that a real device does not
// have). Zombies get a health they cannot lose in a run, so none dies; the hero is protected and the
// mission's own spawner is switched off: deaths, coins, new waves and the game-over screen are not
// part of this frame. The bench stops if the mission has ended or the hero was hurt after all.
//
// Baselines in the same run: the same mission frame with no zombie and no bullet; and the bare work
// the crowd needs from the engine, done without the game's behaviours: 200 motors with colliders and
// animators on the same controller, moving at the zombies' speed, and 900 bullet rays a frame.
//
//   cmake --preset bench && cmake --build --preset bench -j 3 --target fight_bench
//   build/bench/fight_bench
//   build/bench/fight_bench --callgrind        instructions per fight frame under callgrind (300 frames)

#include <benchmark/benchmark.h>
#include <valgrind/callgrind.h>

#include <unistd.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "app/Game.h"
#include "app/GameKinds.h"
#include "core/PrefKeys.h"
#include "enemies/EnemySpawnController.h"
#include "enemies/LittleZombieController.h"
#include "platform/animation/Animator.h"
#include "platform/audio/Audio.h"
#include "platform/content/ContentLoader.h"
#include "platform/physics/Physics2D.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/save/PrefStore.h"
#include "platform/scene/World.h"
#include "player/CharacterPhysicController.h"
#include "player/HealthController.h"
#include "weapons/BulletController.h"
#include "world/PoolIdentify.h"
#include "world/SmartPool.h"

namespace {

using namespace dm;

constexpr int kZombies = 200;
constexpr int kBullets = 300;
// Warm-up: pools, lists and caches fill during the first frames, and a list grows whenever it holds
// more than ever before (the most bullets free at once), which gets rarer the longer the fight goes;
// five and a half minutes of fighting settles it.
constexpr int kWarmUpFrames = 20000;
constexpr float kStreetLeft = -30, kStreetRight = 30, kStreetLow = -3.2f, kStreetHigh = 0.2f;

struct Mission {
    ContentLoader content{DefaultContentDir()};
    World world;

    Mission() {
        RegisterGameKinds();
        if (!PrepareWorld(world, content) || !world.LoadSceneNow("Home")) std::abort();
        world.StepFixed();
        world.prefs().SetInt(PrefKeys::CurrentMission, 1);
        if (!world.LoadSceneNow("GamePlay")) std::abort();
        world.StepFixed();
        SceneObject* hero = world.FindWithTag("Player");
        auto* health = hero ? hero->GetComponent<HealthController>() : nullptr;
        if (!health) std::abort();
        health->isProtected = true;
        std::vector<EnemySpawnController*> spawners;
        world.FindObjectsOfType(spawners);
        for (EnemySpawnController* s : spawners)
            s->object().SetActive(false);
    }
    // Frames measured after the mission stopped or with a hurt hero would measure another game.
    void CheckStillFighting() {
        const SceneObject* hero = world.FindWithTag("Player");
        const auto* health = hero ? hero->GetComponent<HealthController>() : nullptr;
        if (world.time().timeScale == 0 || !health || health->CurrentHealth() != health->MaxHealth) {
            std::fprintf(stderr, "fight_bench: the mission is no longer a fight (stopped or hero hurt)\n");
            std::abort();
        }
    }
    void Frame() {
        world.StepFixed();
        world.Service<AudioService>().ClearEvents();
    }
};

struct Fight : Mission {
    SceneObject* hero = world.FindWithTag("Player");
    SceneObject* zombieT = world.GetTemplate("Zombie");
    SceneObject* bulletT = world.GetTemplate("BulletSmg");
    std::vector<SceneObject*> zombies;
    std::vector<SceneObject*> bullets;
    Random& rng = world.random();

    Fight() {
        if (!hero || !zombieT || !bulletT) std::abort();
        for (int i = 0; i < kZombies; ++i) {
            SceneObject* z = SmartPool::Spawn(zombieT, FarPlace(), Quat::Identity());
            auto* h = z->GetComponent<HealthController>();
            h->MaxHealth = 1 << 30;
            h->ResetHealth();
            zombies.push_back(z);
        }
        for (int i = 0; i < kBullets; ++i)
            bullets.push_back(Fire());
        for (int i = 0; i < kWarmUpFrames; ++i)
            Frame();
        CheckStillFighting();
    }
    Vec3 FarPlace() {
        const float side = rng.Range(0, 2) == 0 ? kStreetLeft : kStreetRight;
        return {side + rng.Range(-4.0f, 4.0f), rng.Range(kStreetLow, kStreetHigh), 0};
    }
    SceneObject* Fire() {
        const Vec3 at{rng.Range(kStreetLeft, kStreetRight), rng.Range(kStreetLow + 0.5f, kStreetHigh + 1), 0};
        const Quat way = rng.Range(0, 2) == 0 ? Quat::Identity() : Quat::Euler(0, 180, 0);
        return SmartPool::Spawn(bulletT, at, way,
                                [](SceneObject& b) { b.GetComponent<BulletController>()->damage = 1; });
    }
    void Frame() {
        const Vec3 h = hero->position();
        for (SceneObject* z : zombies) {
            const Vec3 p = z->position();
            if (std::fabs(p.x - h.x) < 2 && std::fabs(p.y - h.y) < 2) z->SetPosition(FarPlace());
        }
        for (SceneObject*& b : bullets)
            if (b->GetComponent<PoolIdentify>()->inPool()) b = Fire();
        Mission::Frame();
    }
};

// The engine work of the crowd with none of the game's behaviours: motors walking at a zombie's
// speed with their colliders and animators, and three bullet rays for each bullet.
struct BareCrowd {
    ContentLoader content{DefaultContentDir()};  // the world keeps calls into it: made first, gone last
    World world;
    std::vector<CharacterPhysicController*> motors;
    std::vector<float> upward;  // each walker's vertical way, turned at the street's edges
    std::vector<Vec2> rays;
    float walk = 0, reach = 0;  // a zombie's speed, and a bullet ray's length a frame

    BareCrowd() {
        RegisterGameKinds();
        if (!PrepareWorld(world, content)) std::abort();
        SceneObject* zombieT = world.GetTemplate("Zombie");
        SceneObject* bulletT = world.GetTemplate("BulletSmg");
        if (!zombieT || !bulletT) std::abort();
        walk = zombieT->GetComponent<LittleZombieController>()->maxHorizontalSpeed;
        const auto* bullet = bulletT->GetComponent<BulletController>();
        reach = bullet->speed * world.time().fixedStep * bullet->widthBullet;
        auto* box = zombieT->GetComponent<BoxCollider2D>();
        Random& rng = world.random();
        for (int i = 0; i < kZombies; ++i) {
            World::Batch batch(world);
            SceneObject* z = world.CreateObject("Walker");
            z->layer = zombieT->layer;
            z->SetPosition({rng.Range(kStreetLeft, kStreetRight), rng.Range(kStreetLow, kStreetHigh), 0});
            auto* c = z->AddComponent<BoxCollider2D>();
            c->size = box->size;
            c->offset = box->offset;
            auto* m = z->AddComponent<CharacterPhysicController>();
            m->layerInteract = zombieT->GetComponent<CharacterPhysicController>()->layerInteract;
            z->AddComponent<Animator>()->SetController(zombieT->GetComponent<Animator>()->controller());
            SceneObject* body = world.CreateObject("Body", z);
            body->AddComponent<SpriteRenderer>();
            motors.push_back(m);
            upward.push_back(rng.Range(0, 2) == 0 ? 0.4f : -0.4f);
        }
        for (int i = 0; i < kBullets; ++i)
            rays.push_back(
                {rng.Range(kStreetLeft, kStreetRight), rng.Range(kStreetLow + 0.5f, kStreetHigh + 1)});
        for (int i = 0; i < kWarmUpFrames; ++i)
            Frame();
    }
    void Frame() {
        for (size_t i = 0; i < motors.size(); ++i) {
            CharacterPhysicController* m = motors[i];
            const Vec3 p = m->object().position();
            m->SetHorizontalForce(p.x > 0 ? -walk : walk);
            // Up and down the street, as zombies do when they close in, never off it.
            if ((p.y > kStreetHigh && upward[i] > 0) || (p.y < kStreetLow && upward[i] < 0))
                upward[i] = -upward[i];
            m->SetVerticalForce(upward[i]);
            if (std::fabs(p.x) < 1) m->object().SetPosition({kStreetLeft, p.y, 0});
        }
        world.StepFixed();
        PhysicsScene2D& physics = world.Service<PhysicsScene2D>();
        int hits = 0;
        for (Vec2 r : rays)
            for (float dy : {0.0f, 0.5f, -0.5f})
                hits += physics.Raycast({r.x, r.y + dy}, {-1, 0}, reach, kAllLayers) ? 1 : 0;
        rayHits += hits;
    }
    int64_t rayHits = 0;
};

template <class F>
void Run(benchmark::State& state, F& f) {
    const size_t before = gAllocations;
    for (auto _ : state)
        f.Frame();
    state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(gAllocations - before) /
                                                        static_cast<double>(state.iterations()));
}

void BM_FightFrame(benchmark::State& state) {
    Fight f;
    int hits = 0;
    for (SceneObject* z : f.zombies)
        hits += z->GetComponent<HealthController>()->MaxHealth -
                z->GetComponent<HealthController>()->CurrentHealth();
    Run(state, f);
    int after = 0;
    for (SceneObject* z : f.zombies)
        after += z->GetComponent<HealthController>()->MaxHealth -
                 z->GetComponent<HealthController>()->CurrentHealth();
    state.counters["hits/frame"] =
        benchmark::Counter(static_cast<double>(after - hits) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_FightFrame)->Unit(benchmark::kMicrosecond);

void BM_EmptyMissionFrame(benchmark::State& state) {
    Mission m;
    for (int i = 0; i < kWarmUpFrames; ++i)
        m.Frame();
    m.CheckStillFighting();
    Run(state, m);
}
BENCHMARK(BM_EmptyMissionFrame)->Unit(benchmark::kMicrosecond);

void BM_BareCrowdFrame(benchmark::State& state) {
    BareCrowd c;
    const int64_t before = c.rayHits;
    Run(state, c);
    state.counters["ray hits/frame"] =
        benchmark::Counter(static_cast<double>(c.rayHits - before) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_BareCrowdFrame)->Unit(benchmark::kMicrosecond);

// Under callgrind, only the measured frames are collected.
int CallgrindChild(int frames) {
    Fight f;
    CALLGRIND_START_INSTRUMENTATION;
    CALLGRIND_TOGGLE_COLLECT;
    for (int i = 0; i < frames; ++i)
        f.Frame();
    CALLGRIND_TOGGLE_COLLECT;
    CALLGRIND_STOP_INSTRUMENTATION;
    return 0;
}

// Runs this program again under callgrind and prints the instructions of one fight frame.
int Callgrind(const char* self, int frames) {
    const std::string out = "/tmp/fight_bench." + std::to_string(getpid()) + ".cg";
    const std::string cmd =
        "valgrind --tool=callgrind --collect-atstart=no --instr-atstart=no --callgrind-out-file=" + out +
        " " + self + " --callgrind-child=" + std::to_string(frames) + " >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) {
        std::fprintf(stderr, "fight_bench: valgrind failed (%s)\n", cmd.c_str());
        return 1;
    }
    std::ifstream in(out);
    std::string line;
    double ir = -1;
    while (std::getline(in, line))
        if (line.rfind("summary:", 0) == 0 || line.rfind("totals:", 0) == 0)
            ir = std::stod(line.substr(line.find(':') + 1));
    std::remove(out.c_str());
    if (ir < 0) {
        std::fprintf(stderr, "fight_bench: no totals in the callgrind output\n");
        return 1;
    }
    std::printf("callgrind: %.0f instructions per fight frame (%d frames of %d zombies and %d bullets)\n",
                ir / frames, frames, kZombies, kBullets);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a.rfind("--callgrind-child=", 0) == 0) return CallgrindChild(std::stoi(a.substr(18)));
        if (a == "--callgrind") return Callgrind(argv[0], 300);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
