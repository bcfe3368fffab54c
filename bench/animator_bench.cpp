// One frame of a street full of animated characters: the animators sample a walk clip (a stepped
// sprite, a bobbing body, a swinging arm), check their transitions and call a state hook. The
// baseline is what the animators replace: a behaviour per character that writes the same values by
// hand in its per-frame tick. Reported per character, with heap allocations per frame.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <new>
#include <string>

#include "AllocationCounter.h"
#include "platform/animation/AnimationLoader.h"
#include "platform/animation/Animator.h"
#include "platform/scene/World.h"

namespace {

using namespace dm;

// Stands in for the sprite renderer: holds a sprite name.
class Sprite : public Component {
    DM_KIND(Sprite)
public:
    std::string sprite;
};

// Named by the Walk state's hooks list in kZombie, so each update of that state pays for one
// virtual call and an increment.
class CountingHook : public StateMachineBehaviour {
    DM_STATE_HOOK(CountingHook)
public:
    int updates = 0;
    void OnStateUpdate(Animator&, const AnimatorStateInfo&, int) override { ++updates; }
};

// The first and last keys of the bob and the swing are equal, so the loop wraps without a jump.
// HandWalk repeats these times and values as constants, so a change here must be made there too.
const char* kWalk = R"({"length": 0.4, "loop": true, "curves": [
    {"path": "Body", "property": "Sprite.sprite", "keys": [[0, "walk0"], [0.1, "walk1"], [0.2, "walk2"], [0.3, "walk3"]]},
    {"path": "Body", "property": "position.y", "keys": [[0, 0], [0.2, 0.05], [0.4, 0]]},
    {"path": "Body/Arm", "property": "rotation.z", "keys": [[0, -20], [0.2, 20], [0.4, -20]]}]})";

// Nothing in this bench fires a trigger or clears IsRun, so the conditions for leaving Walk are
// tested but stay unmet.
const char* kZombie =
    R"({"parameters": [{"name": "Attack", "type": "trigger"}, {"name": "Dead", "type": "trigger"},
    {"name": "IsRun", "type": "bool", "default": true}],
  "states": [
    {"name": "Walk", "clip": "Walk", "hooks": [{"kind": "CountingHook"}],
     "transitions": [{"to": "Attack", "conditions": [{"mode": "trigger", "parameter": "Attack"}]},
                     {"to": "Idle", "conditions": [{"mode": "ifnot", "parameter": "IsRun"}]}]},
    {"name": "Idle"}, {"name": "Attack", "transitions": [{"to": "Walk", "exitTime": 1}]}, {"name": "Dead"}],
  "anyState": [{"to": "Dead", "conditions": [{"mode": "trigger", "parameter": "Dead"}], "canTransitionToSelf": false}]})";

// The names Body and Arm must match the paths in kWalk and in HandWalk::Start. The caller adds
// what moves the character to the returned root, so both benchmarks run on the same hierarchy.
SceneObject* MakeCharacter(World& w, int i) {
    SceneObject* root = w.CreateObject("Zombie" + std::to_string(i));
    SceneObject* body = w.CreateObject("Body", root);
    body->AddComponent<Sprite>();
    w.CreateObject("Arm", body);
    return root;
}

std::shared_ptr<const AnimatorController> LoadZombie(AnimationLibrary& lib) {
    RegisterStateHook<CountingHook>();
    AnimatedProperty p;
    // The cast is unchecked and relies on this setter being registered for Sprite alone.
    p.setText = [](Component& c, std::string_view s) { static_cast<Sprite&>(c).sprite.assign(s); };
    AnimatedProperties::Register("Sprite", "sprite", p);
    // Both loads return an empty text on success. The clip goes first because the controller
    // refers to it by name, and a failure ends the run rather than timing characters without
    // animation.
    if (!lib.LoadClip("Walk", "Walk", kWalk).empty() ||
        !lib.LoadController("Zombie", "Zombie", kZombie).empty())
        std::abort();
    return lib.FindController("Zombie");
}

void BM_AnimatedCharacters(benchmark::State& state) {
    World w;
    AnimationLibrary lib;
    auto zombie = LoadZombie(lib);
    for (int i = 0; i < state.range(0); ++i)
        MakeCharacter(w, i)->AddComponent<Animator>()->SetController(zombie);
    // Two frames before the count is read keep start-up work out of the result.
    w.StepFixed();
    w.StepFixed();
    size_t before = gAllocations;
    for (auto _ : state)
        w.StepFixed();
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(gAllocations - before), benchmark::Counter::kAvgIterations);
    // The inverted rate is time per character: 1000 iterations of 50 characters in 0.05 s give 1
    // microsecond.
    state.counters["ns_per_character"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(state.range(0)),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AnimatedCharacters)->Arg(50)->Arg(300)->Unit(benchmark::kMicrosecond);

// The baseline: the same walk written out by hand.
class HandWalk : public Behaviour {
    DM_KIND(HandWalk)
public:
    SceneObject* body = nullptr;
    SceneObject* arm = nullptr;
    Sprite* sprite = nullptr;
    double t = 0;
    // No real frame is -1, so the first Update writes the sprite.
    int lastFrame = -1;
    void Start() override {
        body = object().FindChild("Body");
        arm = object().FindChild("Body/Arm");
        sprite = body->GetComponent<Sprite>();
    }
    // Wraps the time into the 0.4 s loop and derives all three curves from it. At t = 0.25, f is
    // 1.25 and tri 0.75, so the body is at 0.0375, the arm at 10 degrees and the sprite is walk2.
    void Update() override {
        static const char* frames[] = {"walk0", "walk1", "walk2", "walk3"};
        t = std::fmod(t + static_cast<double>(world().time().deltaTime), 0.4);
        float f = static_cast<float>(t / 0.2);
        float tri = f <= 1 ? f : 2 - f;
        int frame = static_cast<int>(t / 0.1) % 4;
        if (frame != lastFrame) sprite->sprite.assign(frames[frame]);
        lastFrame = frame;
        body->localPosition.y = 0.05f * tri;
        // Reads the angles first so that x and y are kept and only z changes.
        Vec3 e = arm->localEulerAngles();
        e.z = -20 + 40 * tri;
        arm->SetLocalEulerAngles(e);
    }
};

void BM_HandWrittenCharacters(benchmark::State& state) {
    World w;
    for (int i = 0; i < state.range(0); ++i)
        MakeCharacter(w, i)->AddComponent<HandWalk>();
    w.StepFixed();
    w.StepFixed();
    size_t before = gAllocations;
    for (auto _ : state)
        w.StepFixed();
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(gAllocations - before), benchmark::Counter::kAvgIterations);
    state.counters["ns_per_character"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(state.range(0)),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// The same character counts as BM_AnimatedCharacters, so the results compare pair by pair.
BENCHMARK(BM_HandWrittenCharacters)->Arg(50)->Arg(300)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
