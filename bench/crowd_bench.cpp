// A street crowd stepped headless: N characters, each a box collider, the motor, a sprite keyed by
// an animator's walk clip and a small controller that turns back when blocked, in lanes of 50 with
// a ground strip and a wall at each end. The density stays the same as N grows, so the cost per
// character should stay flat; the baseline is the same crowd at 100 characters in the same run
// (vs_100 is the cost per character against it). The characters see their own layer, so every
// motor ray starts inside its own box, as zombies pressing through a crowd do.
//
//   cmake --preset bench && cmake --build --preset bench -j3 && build/bench/crowd_bench
//
// Instruction counts per character and frame (only the stepped frames are collected; divide the
// total Ir by N x frames):
//   valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file=/tmp/cg.out
//       build/bench/crowd_bench --callgrind=10000 --frames=20   (one command line)
//   callgrind_annotate /tmp/cg.out | grep "PROGRAM TOTALS"

#include <benchmark/benchmark.h>
#include <valgrind/callgrind.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <random>
#include <string>

#include "AllocationCounter.h"
#include "app/GameKinds.h"
#include "platform/animation/AnimationLoader.h"
#include "platform/animation/Animator.h"
#include "platform/content/ContentLoader.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Layers.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/World.h"
#include "player/CharacterPhysicController.h"

namespace {

using namespace dm;

constexpr int kLanes = 3;
constexpr float kSpacing = 1.6f, kLaneSpacing = 2.5f;

const char* kWalk = R"({"length": 0.3, "loop": true, "curves": [
    {"property": "SpriteRenderer.sprite", "keys": [[0, "hero_tommy"], [0.15, "hero_tommy_walk"]]}]})";
const char* kWalker = R"({"parameters": [{"name": "IsRun", "type": "bool", "default": true}],
  "states": [
    {"name": "Walk", "clip": "Walk", "transitions": [{"to": "Idle", "conditions": [{"mode": "ifnot", "parameter": "IsRun"}]}]},
    {"name": "Idle", "transitions": [{"to": "Walk", "conditions": [{"mode": "if", "parameter": "IsRun"}]}]}]})";

// Walks at its speed and turns back when the motor let it move less than half a step.
class Pacer : public Behaviour {
    DM_KIND(Pacer)
public:
    float speed = 1;
    void Start() override {
        motor_ = object().GetComponent<CharacterPhysicController>();
        animator_ = object().GetComponent<Animator>();
        lastX_ = object().position().x;
    }
    void Update() override {
        float x = object().position().x;
        if (std::fabs(x - lastX_) < 0.5f * std::fabs(speed) * world().time().deltaTime) speed = -speed;
        lastX_ = x;
        motor_->SetHorizontalForce(speed);
        motor_->SetVerticalForce(-1);  // pressed to the ground
        animator_->SetBool(kIsRun, speed != 0);
    }

private:
    static constexpr int kIsRun = Animator::StringToHash("IsRun");
    CharacterPhysicController* motor_ = nullptr;
    Animator* animator_ = nullptr;
    float lastX_ = 0;
};

// The game's kinds and the content's sprites, once per process.
struct Content {
    Content() : loader(DUNMARROW_SOURCE_CONTENT) {
        RegisterGameKinds();
        loader.SetLogErrors(false);
        if (!loader.LoadSettings() || !loader.LoadLibraries()) std::abort();
        if (!animations.LoadClip("Walk", "Walk", kWalk).empty() ||
            !animations.LoadController("Walker", "Walker", kWalker).empty())
            std::abort();
        walker = animations.FindController("Walker");
    }
    ContentLoader loader;
    AnimationLibrary animations;
    std::shared_ptr<const AnimatorController> walker;
};

Content& TheContent() {
    static Content c;
    return c;
}

class Crowd {
public:
    explicit Crowd(int n) {
        Content& content = TheContent();
        const int ground = Layers::NameToLayer("Ground"), wall = Layers::NameToLayer("Wall"),
                  enemy = Layers::NameToLayer("Enemy");
        const LayerMaskBits mask = Layers::GetMask({"Ground", "Wall", "Enemy"});
        std::mt19937 rng(1234);
        std::uniform_real_distribution<float> speed(1.0f, 2.5f);
        // Three lanes, one above the other, as long as their characters need: one long street.
        const int perLane = (n + kLanes - 1) / kLanes;
        const float length = static_cast<float>(perLane) * kSpacing;
        for (int lane = 0; lane < kLanes; ++lane) {
            const float y = static_cast<float>(lane) * kLaneSpacing;
            Box("Ground", ground, {length / 2, y - 0.5f}, {length + 2, 1});
            Box("Wall", wall, {-0.5f, y + 1}, {1, 2});
            Box("Wall", wall, {length + 0.5f, y + 1}, {1, 2});
        }
        for (int i = 0; i < n; ++i) {
            const int lane = i % kLanes, place = i / kLanes;
            SceneObject* o = world_.CreateObject("Zombie");
            o->tag = "Enemy";
            o->layer = enemy;
            o->localPosition = {(static_cast<float>(place) + 0.5f) * kSpacing,
                                static_cast<float>(lane) * kLaneSpacing + 0.5f, 0};
            World::Batch batch(world_);
            o->AddComponent<BoxCollider2D>()->size = {0.5f, 1};
            auto* motor = o->AddComponent<CharacterPhysicController>();
            motor->layerInteract = mask;
            motor->typeControl = i % 2 ? TypeControl::GlideController : TypeControl::DefaultController;
            o->AddComponent<SpriteRenderer>()->sortingOrder = 10;
            o->AddComponent<Animator>()->SetController(content.walker);
            o->AddComponent<Pacer>()->speed = i % 3 ? speed(rng) : -speed(rng);
        }
        // Everything started and moving.
        for (int f = 0; f < 3; ++f)
            world_.StepFixed();
    }
    void Step() { world_.StepFixed(); }

private:
    void Box(const char* name, int layer, Vec2 center, Vec2 size) {
        SceneObject* o = world_.CreateObject(name);
        o->layer = layer;
        o->localPosition = center;
        o->AddComponent<BoxCollider2D>()->size = size;
    }
    World world_;
};

double gNsPerCharacterAt100 = 0;

void BM_Crowd(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Crowd crowd(n);
    size_t allocations = 0;  // in the frames only, not in the benchmark library's loop
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        size_t before = gAllocations;
        crowd.Step();
        allocations += gAllocations - before;
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    double frames = static_cast<double>(state.iterations());
    double nsPerCharacter = seconds * 1e9 / frames / n;
    if (n == 100) gNsPerCharacterAt100 = nsPerCharacter;
    state.counters["ns_per_character"] = nsPerCharacter;
    state.counters["ms_per_frame"] = seconds * 1e3 / frames;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
    if (gNsPerCharacterAt100 > 0) state.counters["vs_100"] = nsPerCharacter / gNsPerCharacterAt100;
}
BENCHMARK(BM_Crowd)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Steps the crowd under callgrind with only the stepped frames collected.
int RunCallgrind(int n, int frames) {
    Crowd crowd(n);
    size_t allocations = gAllocations;
    CALLGRIND_TOGGLE_COLLECT;
    for (int f = 0; f < frames; ++f)
        crowd.Step();
    CALLGRIND_TOGGLE_COLLECT;
    std::printf("stepped %d characters for %d frames, %zu heap allocations\n", n, frames,
                gAllocations - allocations);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 20;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--frames=", 9) == 0) frames = std::atoi(argv[i] + 9);
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--callgrind=", 12) == 0)
            return RunCallgrind(std::atoi(argv[i] + 12), frames);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
