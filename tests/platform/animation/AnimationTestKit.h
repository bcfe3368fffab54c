/*
 * Turns JSON text into running animators and their effects into strings that a test can compare.
 * RegisterKinds ties the names used in content to C++ members, the fixture's helpers load clips
 * and controllers into the library, and stepping the world makes hooks write to Journal and clip
 * events write to calls. The journal, the registrations and the event callbacks are shared between
 * tests, so SetUp puts them in a known state each time.
 */
#pragma once
// Shared pieces of the animation tests: a hook that writes what it receives into a journal, a
// stand-in sprite component with an animated "sprite" property, and a world with a library.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/animation/AnimationLoader.h"
#include "platform/animation/Animator.h"
#include "platform/scene/World.h"

namespace dm::testkit {

using Lines = std::vector<std::string>;

// A static inside an inline function is one object for the whole program, so hooks and tests in
// different source files see the same list.
inline std::vector<std::string>& Journal() {
    static std::vector<std::string> j;
    return j;
}

// Writes "<id>.Enter <state>", "<id>.Update <state>", "<id>.Exit <state>".
class JournalHook : public StateMachineBehaviour {
    DM_STATE_HOOK(JournalHook)
public:
    std::string id = "h";
    int updates = 0;
    float scale = 1;
    bool flag = false;
    // The values have a gap, so Loud must be stored as 3 and not as its position 1 in the list of
    // names.
    enum class Mode { Quiet = 0, Loud = 3 } mode = Mode::Quiet;
    Ref<SceneObject> target;  // set by code, like a hook's weapon object

    void OnStateEnter(Animator& a, const AnimatorStateInfo&, int) override { Write("Enter", a); }
    void OnStateUpdate(Animator& a, const AnimatorStateInfo&, int) override {
        ++updates;
        Write("Update", a);
    }
    void OnStateExit(Animator& a, const AnimatorStateInfo&, int) override { Write("Exit", a); }

private:
    void Write(const char* what, Animator& a) {
        Journal().push_back(id + "." + what + " " + a.currentStateName());
    }
};

class FakeSprite : public Component {
    DM_KIND(FakeSprite)
public:
    std::string sprite = "authored";
    float alpha = 1;
};

// Must run before content that uses these names is loaded. The loader's error for an unknown field
// lists the hook's fields in the order given here.
inline void RegisterKinds() {
    RegisterStateHook<JournalHook>()
        .Text("id", &JournalHook::id)
        .Float("scale", &JournalHook::scale)
        .Bool("flag", &JournalHook::flag)
        .Int("updates", &JournalHook::updates)
        .Enum<JournalHook::Mode>("mode", &JournalHook::mode,
                                 {{"Quiet", JournalHook::Mode::Quiet}, {"Loud", JournalHook::Mode::Loud}});
    AnimatedProperty sprite;
    // Text accessors make the property take string keys, and the number accessors of alpha make it
    // take numbers.
    sprite.setText = [](Component& c, std::string_view s) {
        static_cast<FakeSprite&>(c).sprite = std::string(s);
    };
    sprite.getText = [](const Component& c) { return static_cast<const FakeSprite&>(c).sprite; };
    AnimatedProperties::Register("FakeSprite", "sprite", sprite);
    AnimatedProperty alpha;
    alpha.setNumber = [](Component& c, float v) { static_cast<FakeSprite&>(c).alpha = v; };
    alpha.getNumber = [](const Component& c) { return static_cast<const FakeSprite&>(c).alpha; };
    AnimatedProperties::Register("FakeSprite", "alpha", alpha);
}

class AnimationFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Journal().clear();
        RegisterKinds();
        // With no check set, a clip's events may name any operation, such as HitOver.
        AnimationEvents::SetOperationCheck(nullptr);
        // Writes lines such as "Box:HitOver", or "Box:GenBomb(3)" with an int argument; a float
        // argument is not written.
        AnimationEvents::SetInvoker([this](SceneObject& o, std::string_view op, const EventArgument& arg) {
            std::string line = o.name + ":" + std::string(op);
            if (arg.type == EventArgument::Type::Int) line += "(" + std::to_string(arg.intValue) + ")";
            if (arg.type == EventArgument::Type::Text) line += "(" + arg.text + ")";
            calls.push_back(line);
            if (onCall) onCall(o, op);
            return true;
        });
    }
    void TearDown() override {
        // The invoker holds a pointer to this fixture, so it must be removed before the fixture is
        // destroyed.
        AnimationEvents::SetInvoker(nullptr);
        AnimationEvents::SetOperationCheck(nullptr);
    }

    void Clip(const char* name, const char* json) {
        std::string err = library.LoadClip(name, name, json);
        ASSERT_EQ(err, "");
    }
    std::shared_ptr<const AnimatorController> Controller(const char* json) {
        std::string err = library.LoadController("Test", "Test", json);
        // An ASSERT cannot be used in a function that returns a value, so after an error the test
        // goes on with whatever the lookup returns.
        EXPECT_EQ(err, "");
        return library.FindController("Test");
    }
    Animator* MakeAnimated(const char* controllerJson, const char* name = "Actor") {
        SceneObject* o = world.CreateObject(name);
        auto* a = o->AddComponent<Animator>();
        a->SetController(Controller(controllerJson));
        return a;
    }
    // A quarter second is exact in binary, so four frames add up to exactly 1.
    void Frames(int n, float dt = 0.25f) {
        for (int i = 0; i < n; ++i)
            world.Step(dt);
    }

    World world;
    AnimationLibrary library;
    std::vector<std::string> calls;
    // Runs after the line is recorded, if a test has set it, and lets the test act in the middle
    // of an event.
    std::function<void(SceneObject&, std::string_view)> onCall;
};

}  // namespace dm::testkit
