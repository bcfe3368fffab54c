/*
 * Runs Animator components through whole frames of a small world and checks states, parameters,
 * hooks, curves and events from the outside. Clips and most controllers are written as JSON;
 * MakeAnimated puts one on an object, and Frames steps the world a quarter of a second at a time.
 * An animator's first frame only enters the default state at time 0, so after N frames a state
 * that has not been left stands at (N - 1) * 0.25 seconds. Hook calls are read back through
 * Journal() and clip events through calls, both in the order they happened, which is what many of
 * the tests compare.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/animation/AnimationTestKit.h"

using namespace dm;
using namespace dm::testkit;

namespace {

// Adds nothing to the fixture; it gives the tests their suite name and SampleTest a base.
class AnimatorTest : public AnimationFixture {};

// A leaves only on the trigger Go and B has no way out, so a test that reaches B stays there. The
// two hook ids tell in the journal which state was called.
const char* kTwoStates = R"({
  "parameters": [{"name": "Go", "type": "trigger"}],
  "states": [
    {"name": "A", "hooks": [{"kind": "JournalHook", "fields": {"id": "a"}}],
     "transitions": [{"to": "B", "conditions": [{"mode": "trigger", "parameter": "Go"}]}]},
    {"name": "B", "hooks": [{"kind": "JournalHook", "fields": {"id": "b"}}]}
  ]})";

TEST_F(AnimatorTest, HooksGetEnterUpdateAndExitOncePerFrameAcrossATransition) {
    Animator* a = MakeAnimated(kTwoStates);
    // The first frame gives Enter and the second gives Update; a state gets no update in the frame
    // that enters it.
    Frames(2);
    EXPECT_EQ(Journal(), (Lines{"a.Enter A", "a.Update A"}));
    a->SetTrigger("Go");
    // The first of these frames takes the transition, so A gets an exit but no further update. B's
    // first update comes with the second.
    Frames(2);
    // The old state is left before the new one is entered, in the same frame.
    EXPECT_EQ(Journal(), (Lines{"a.Enter A", "a.Update A", "a.Exit A", "b.Enter B", "b.Update B"}));
    EXPECT_FALSE(a->IsTriggerSet("Go")) << "the transition used up its trigger";
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo().IsName("B"));
    // The same state answers to its short name and to the name with the layer in front.
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo().IsName("Base Layer.B"));
}

TEST_F(AnimatorTest, ConditionsCompareParametersWithTheirThresholds) {
    // One row is the inside of a JSON condition object, the write made after the state is entered,
    // and whether the transition should then be taken.
    struct Case {
        const char* condition;
        std::function<void(Animator&)> set;
        bool goes;
    };
    // The rows on the threshold itself pin the comparisons as strict: 3 is not greater than 3 and
    // 0.5 is not less than 0.5, while 4 and 0.4 pass. A trigger can be tested with the mode "if"
    // as well as with its own mode.
    const Case cases[] = {
        {R"("mode": "if", "parameter": "b")", [](Animator& a) { a.SetBool("b", true); }, true},
        {R"("mode": "if", "parameter": "b")", [](Animator& a) { a.SetBool("b", false); }, false},
        {R"("mode": "ifnot", "parameter": "b")", [](Animator&) {}, true},
        {R"("mode": "equals", "parameter": "i", "threshold": 3)", [](Animator& a) { a.SetInteger("i", 3); },
         true},
        {R"("mode": "equals", "parameter": "i", "threshold": 3)", [](Animator& a) { a.SetInteger("i", 2); },
         false},
        {R"("mode": "notequal", "parameter": "i", "threshold": 3)", [](Animator& a) { a.SetInteger("i", 2); },
         true},
        {R"("mode": "greater", "parameter": "i", "threshold": 3)", [](Animator& a) { a.SetInteger("i", 3); },
         false},
        {R"("mode": "greater", "parameter": "i", "threshold": 3)", [](Animator& a) { a.SetInteger("i", 4); },
         true},
        {R"("mode": "less", "parameter": "f", "threshold": 0.5)", [](Animator& a) { a.SetFloat("f", 0.5f); },
         false},
        {R"("mode": "less", "parameter": "f", "threshold": 0.5)", [](Animator& a) { a.SetFloat("f", 0.4f); },
         true},
        {R"("mode": "greater", "parameter": "f", "threshold": 0.5)",
         [](Animator& a) { a.SetFloat("f", 0.6f); }, true},
        {R"("mode": "if", "parameter": "t")", [](Animator& a) { a.SetTrigger("t"); }, true},
        {R"("mode": "trigger", "parameter": "t")", [](Animator&) {}, false},
    };
    for (const Case& c : cases) {
        // The condition is spliced between the open brace that ends the first literal and the
        // closing one that starts the last. The parameter f starts at 1, so a "less than 0.5"
        // condition does not hold before the row writes its value.
        std::string json =
            std::string(R"({"parameters": [{"name": "b", "type": "bool"}, {"name": "i", "type": "int"},
            {"name": "f", "type": "float", "default": 1}, {"name": "t", "type": "trigger"}],
          "states": [{"name": "Idle", "transitions": [{"to": "Hit", "conditions": [{)") +
            c.condition + R"(}]}]}, {"name": "Hit"}]})";
        Animator* a = MakeAnimated(json.c_str());
        // Enters Idle first, so the write falls between two frames and the next frame decides on
        // it.
        Frames(1);
        c.set(*a);
        Frames(1);
        EXPECT_EQ(a->currentStateName(), c.goes ? "Hit" : "Idle") << c.condition;
    }
}

// With clips of length 1, normalized time equals seconds, so exit times can be counted in frames
// of 0.25.
TEST_F(AnimatorTest, ExitTimesWaitForTheirPointOfTheClip) {
    Clip("Once1", R"({"length": 1})");
    Clip("Loop1", R"({"length": 1, "loop": true})");
    // Leaves at the end of a clip that plays once.
    Animator* once = MakeAnimated(R"({"states": [
        {"name": "Rise", "clip": "Once1", "transitions": [{"to": "Walk", "exitTime": 1}]}, {"name": "Walk"}]})");
    // Enters at 0, then reaches 0.25, 0.5 and 0.75, one frame short of the exit time.
    Frames(4);
    EXPECT_EQ(once->currentStateName(), "Rise");
    EXPECT_FLOAT_EQ(once->GetCurrentAnimatorStateInfo().normalizedTime, 0.75f);
    Frames(1);
    EXPECT_EQ(once->currentStateName(), "Walk");

    // Below 1, the exit point comes round on every pass: conditions met after it wait for the next.
    Animator* loop = MakeAnimated(R"({"parameters": [{"name": "Stop", "type": "bool"}], "states": [
        {"name": "Walk", "clip": "Loop1", "transitions": [{"to": "Idle", "exitTime": 0.5,
           "conditions": [{"mode": "if", "parameter": "Stop"}]}]}, {"name": "Idle"}]})");
    Frames(4);  // entered, then 0.25, 0.5 (condition false), 0.75
    // At 0.75 this pass's exit point is already behind. The next one is at 1.5, three frames on,
    // so the condition has to wait although it holds from now.
    loop->SetBool("Stop", true);
    Frames(2);  // 1.0, 1.25
    EXPECT_EQ(loop->currentStateName(), "Walk");
    Frames(1);  // 1.5
    EXPECT_EQ(loop->currentStateName(), "Idle");
}

// Dead satisfies both Walk's own transition to Hurt and the one from any state to Die, so ending
// in Die shows which is tried first.
TEST_F(AnimatorTest, AnyStateGoesFirstAndNeedNotReenterItsOwnTarget) {
    Animator* a = MakeAnimated(R"({"parameters": [{"name": "Dead", "type": "bool"}],
      "states": [
        {"name": "Walk", "transitions": [{"to": "Hurt", "conditions": [{"mode": "if", "parameter": "Dead"}]}]},
        {"name": "Hurt"},
        {"name": "Die", "hooks": [{"kind": "JournalHook", "fields": {"id": "d"}}]}],
      "anyState": [{"to": "Die", "conditions": [{"mode": "if", "parameter": "Dead"}], "canTransitionToSelf": false}]})");
    Frames(1);
    a->SetBool("Dead", true);
    // One frame enters Die and three update it. Dead stays true all the while, so without
    // canTransitionToSelf set to false the state could be entered anew instead of being updated.
    Frames(4);
    EXPECT_EQ(a->currentStateName(), "Die");
    EXPECT_EQ(Journal(), (Lines{"d.Enter Die", "d.Update Die", "d.Update Die", "d.Update Die"}));
}

// A's first transition needs T and C, and its second needs only E. With C false the first one
// fails after T has matched, and that match must not use T up.
TEST_F(AnimatorTest, ATriggerIsUsedUpOnlyByTheTransitionThatGoes) {
    Animator* a =
        MakeAnimated(R"({"parameters": [{"name": "T", "type": "trigger"}, {"name": "C", "type": "bool"},
        {"name": "E", "type": "bool"}],
      "states": [
        {"name": "A", "transitions": [
            {"to": "B", "conditions": [{"mode": "trigger", "parameter": "T"}, {"mode": "if", "parameter": "C"}]},
            {"to": "D", "conditions": [{"mode": "if", "parameter": "E"}]}]},
        {"name": "D", "transitions": [{"to": "B", "conditions": [{"mode": "trigger", "parameter": "T"}]}]},
        {"name": "B"}]})");
    Frames(1);
    a->SetTrigger("T");
    a->SetBool("E", true);
    // T is still set when D is entered and D could leave on it at once, yet D is current after
    // this frame: the follow-on transition waits for the next one.
    Frames(1);
    EXPECT_EQ(a->currentStateName(), "D");
    EXPECT_TRUE(a->IsTriggerSet("T")) << "the transition that failed on C keeps it";
    Frames(1);
    EXPECT_EQ(a->currentStateName(), "B");
    EXPECT_FALSE(a->IsTriggerSet("T"));
}

TEST_F(AnimatorTest, EachAnimatorHasItsOwnCopiesOfItsControllersHooks) {
    // The hook sits on Attack, which is not the default state, and no frame is run here.
    // GetBehaviour therefore has to find hooks of states that were never entered.
    const char* json = R"({"states": [{"name": "A"}, {"name": "Attack", "hooks": [
        {"kind": "JournalHook", "fields": {"id": "x", "scale": 2.5, "flag": true, "mode": "Loud"}}]}]})";
    Animator* a1 = MakeAnimated(json, "one");
    Animator* a2 = MakeAnimated(json, "two");
    JournalHook* h1 = a1->GetBehaviour<JournalHook>();
    JournalHook* h2 = a2->GetBehaviour<JournalHook>();
    ASSERT_TRUE(h1 && h2);
    EXPECT_NE(h1, h2);
    EXPECT_EQ(h1->scale, 2.5f);
    EXPECT_TRUE(h1->flag);
    EXPECT_EQ(h1->mode, JournalHook::Mode::Loud);
    // Written through one animator's hook and read through the other's; a shared hook would show
    // the change in both.
    h1->id = "changed";
    EXPECT_EQ(h2->id, "x");

    // A clone of a template gets its own hooks, and their references point into the copy.
    SceneObject* tmpl = world.CreateTemplate("Zombie");
    SceneObject* blade = world.CreateObject("Blade", tmpl);
    auto* ta = tmpl->AddComponent<Animator>();
    // The controller found under this name has to carry a JournalHook, since the next line writes
    // through it.
    ta->SetController(library.FindController("Test"));
    ta->GetBehaviour<JournalHook>()->target = blade;
    SceneObject* copy = world.Instantiate(*tmpl);
    JournalHook* ch = copy->GetComponent<Animator>()->GetBehaviour<JournalHook>();
    ASSERT_TRUE(ch);
    EXPECT_NE(ch, ta->GetBehaviour<JournalHook>());
    // The template's hook points at the template's Blade. The copy has to point at its own child,
    // or a clone would act on the template's parts.
    EXPECT_EQ(ch->target.get(), copy->FindChild("Blade"));
}

// Gives its tests a small body of parts and one looping clip that keys numbers, angles, sprites
// and flags on them. The authored values mostly differ from the clip's first keys, so a test can
// tell a sampled value from a restored one.
class SampleTest : public AnimatorTest {
protected:
    // The base fixture is set up first because Clip and MakeAnimated build on it. The parts are
    // created after the animator, so the clip's paths can only find them later, when the frames
    // run.
    void SetUp() override {
        AnimatorTest::SetUp();
        // A curve without a path, such as scale.y here, acts on the animator's own object. Numbers
        // are interpolated unless the curve asks for "step"; sprite names and flags have nothing
        // in between and step by themselves.
        Clip("Swing", R"({"length": 1, "loop": true, "curves": [
            {"path": "Body/Arm", "property": "rotation.z", "keys": [[0, 0], [1, 90]]},
            {"path": "Body", "property": "position.x", "keys": [[0, 0], [1, 2]]},
            {"path": "Body/Head", "property": "FakeSprite.sprite", "keys": [[0, "a"], [0.5, "b"]]},
            {"path": "Body/Head", "property": "FakeSprite.alpha", "keys": [[0, 0], [1, 1]]},
            {"path": "Body/Flash", "property": "active", "keys": [[0, false], [0.5, true]]},
            {"property": "scale.y", "interpolation": "step", "keys": [[0, 1], [0.5, 2]]}]})");
        animator = MakeAnimated(R"({"parameters": [{"name": "Rest", "type": "bool"}], "states": [
            {"name": "Swing", "clip": "Swing", "transitions": [{"to": "Rest", "conditions": [{"mode": "if", "parameter": "Rest"}]}]},
            {"name": "Rest"}]})");
        root = &animator->object();
        body = world.CreateObject("Body", root);
        body->localPosition = {5, 1, 0};
        arm = world.CreateObject("Arm", body);
        // Only z is keyed by the clip. The y of 180 is there to show that writing one angle leaves
        // the others as they were.
        arm->SetLocalEulerAngles({0, 180, 10});
        head = world.CreateObject("Head", body)->AddComponent<FakeSprite>();
        flash = world.CreateObject("Flash", body);
    }
    Animator* animator = nullptr;
    SceneObject *root = nullptr, *body = nullptr, *arm = nullptr, *flash = nullptr;
    FakeSprite* head = nullptr;
};

TEST_F(SampleTest, NumbersMoveLinearlyAndSpritesAndFlagsStep) {
    Frames(1);  // entered at time 0
    EXPECT_FLOAT_EQ(body->localPosition.x, 0);
    EXPECT_EQ(head->sprite, "a");
    EXPECT_FALSE(flash->activeSelf());
    // A quarter of the way through: x is 0.25 * 2 = 0.5, the arm's z is 0.25 * 90 = 22.5 and alpha
    // is 0.25. The second sprite key, at 0.5, has not been reached.
    Frames(1);  // 0.25
    EXPECT_FLOAT_EQ(body->localPosition.x, 0.5f);
    EXPECT_FLOAT_EQ(body->localPosition.y, 1) << "parts not keyed stay";
    EXPECT_NEAR(arm->localEulerAngles().z, 22.5f, 1e-3f);
    EXPECT_NEAR(arm->localEulerAngles().y, 180, 1e-3f) << "only the keyed angle changes";
    EXPECT_FLOAT_EQ(head->alpha, 0.25f);
    EXPECT_EQ(head->sprite, "a");
    EXPECT_FLOAT_EQ(root->localScale.y, 1);
    Frames(1);  // 0.5
    EXPECT_EQ(head->sprite, "b");
    EXPECT_TRUE(flash->activeSelf());
    EXPECT_FLOAT_EQ(root->localScale.y, 2);
    // Stepped values are written when their key comes up, so code may change them in between.
    head->sprite = "by code";
    // No sprite key lies between 0.5 and 0.75, so nothing overwrites the value set by code.
    Frames(1);  // 0.75
    EXPECT_EQ(head->sprite, "by code");
    // The wrap brings up the sprite key at 0 again, which replaces the value set by code. At 1.25
    // the clip is 0.25 into its second pass, so x is 0.5 once more.
    Frames(2);  // 1.0 wraps to the first keys, 1.25
    EXPECT_EQ(head->sprite, "a");
    EXPECT_FLOAT_EQ(body->localPosition.x, 0.5f);
}

TEST_F(SampleTest, AStateThatDoesNotKeyAValuePutsBackItsAuthoredValue) {
    // Stops at 0.5, where x is 1, the sprite is "b", alpha is 0.5, the arm's z is 45 and scale.y
    // is 2, all away from their authored values.
    Frames(3);
    animator->SetBool("Rest", true);
    // Rest has no clip, so it keys none of these values. They have to be back in the very frame
    // that enters it.
    Frames(1);
    EXPECT_EQ(animator->currentStateName(), "Rest");
    EXPECT_FLOAT_EQ(body->localPosition.x, 5);
    EXPECT_EQ(head->sprite, "authored");
    EXPECT_FLOAT_EQ(head->alpha, 1);
    EXPECT_TRUE(flash->activeSelf());
    EXPECT_NEAR(arm->localEulerAngles().z, 10, 1e-3f);
    EXPECT_FLOAT_EQ(root->localScale.y, 1);
}

TEST_F(SampleTest, RebindRestoresTheAuthoredPoseAndTheDefaultState) {
    Frames(3);
    animator->SetBool("Rest", true);
    // Takes effect at once: the checks below run before another frame. It also returns Rest to its
    // default of false, or the animator would leave Swing again.
    animator->Rebind();
    EXPECT_FLOAT_EQ(body->localPosition.x, 5);
    EXPECT_EQ(head->sprite, "authored");
    EXPECT_FALSE(animator->GetBool("Rest"));
    // The first frame enters Swing at 0 and the second samples it at 0.25, as after a fresh start.
    Frames(2);
    EXPECT_EQ(animator->currentStateName(), "Swing");
    EXPECT_FLOAT_EQ(body->localPosition.x, 0.5f);
}

TEST_F(AnimatorTest, EventsFireOncePerPassThroughLoopsAndLongSteps) {
    Clip("Tick", R"({"length": 1, "loop": true, "events": [
        {"time": 0, "function": "Begin"}, {"time": 0.5, "function": "Mid", "int": 7},
        {"time": 1, "function": "End", "text": "done"}]})");
    MakeAnimated(R"({"states": [{"name": "Tick", "clip": "Tick"}]})");
    // Entering at time 0 does not fire the event keyed at 0; in this pass Begin stays silent.
    Frames(1);  // entered
    EXPECT_EQ(calls, Lines{});
    // Reaching 1.0 ends one pass and starts the next, so End fires first and then the Begin of the
    // new pass.
    Frames(4);  // 0.25 .. 1.0
    EXPECT_EQ(calls, (Lines{"Actor:Begin", "Actor:Mid(7)", "Actor:End(done)", "Actor:Begin"}));
    calls.clear();
    // The start of a step is excluded and its end included. Begin at 1.0 has already fired and is
    // not repeated, while End and Begin at 3.0 still belong to this step.
    world.Step(2.0f);  // 1.0 .. 3.0 in one frame
    EXPECT_EQ(calls, (Lines{"Actor:Mid(7)", "Actor:End(done)", "Actor:Begin", "Actor:Mid(7)",
                            "Actor:End(done)", "Actor:Begin"}));
}

TEST_F(AnimatorTest, ABoolStartsADepartureWhoseEventsComeInOrderOnce) {
    Clip("Hover", R"({"length": 1, "loop": true})");
    // The events are listed with the later one first, yet they have to fire by time.
    Clip("Depart", R"({"length": 3, "curves": [{"property": "position.y", "keys": [[0, 0], [3, 12]]}],
        "events": [{"time": 2.5, "function": "ShowMissionComplete"}, {"time": 1, "function": "GenBomb"}]})");
    Animator* heli = MakeAnimated(R"({"parameters": [{"name": "Leave", "type": "bool"}], "states": [
        {"name": "Hover", "clip": "Hover", "transitions": [{"to": "Depart", "conditions": [{"mode": "if", "parameter": "Leave"}]}]},
        {"name": "Depart", "clip": "Depart"}]})",
                                  "Helicopter");
    // Brings Hover to 1.75, past one full loop, without any event, since its clip has none.
    Frames(8);
    EXPECT_EQ(calls, Lines{});
    heli->SetBool("Leave", true);
    // Enters Depart at time 0, so the long step below starts from the beginning of the clip and
    // crosses both events.
    Frames(1);
    world.Step(5.0f);  // one long frame runs past the end
    // The clip does not loop, so frames after its end must neither fire the events again nor move
    // the pose.
    Frames(4);
    EXPECT_EQ(calls, (Lines{"Helicopter:GenBomb", "Helicopter:ShowMissionComplete"}));
    EXPECT_FLOAT_EQ(heli->object().localPosition.y, 12) << "the clip holds its last pose";
}

TEST_F(AnimatorTest, AReceiverMaySwitchTheObjectOffDuringAnEvent) {
    Clip("Drop", R"({"length": 1, "events": [{"time": 0.25, "function": "GenBomb"},
        {"time": 0.5, "function": "ShowMissionComplete"}]})");
    Animator* a = MakeAnimated(R"({"states": [{"name": "Leave", "clip": "Drop"}]})", "Helicopter");
    // Called from within the event's delivery, so the object goes inactive while the animator is
    // still working through the events of this step.
    onCall = [](SceneObject& o, std::string_view op) {
        if (op == "GenBomb") o.SetActive(false);
    };
    Frames(1);
    // The step covers both events, at 0.25 and 0.5. Only the first may arrive, because its
    // receiver switches the object off.
    world.Step(1.0f);
    EXPECT_EQ(calls, Lines{"Helicopter:GenBomb"}) << "nothing more once the object is off";
    // Switching back on must leave the animator usable: one frame enters the default state again.
    a->object().SetActive(true);
    Frames(1);
    EXPECT_EQ(a->currentStateName(), "Leave");
}

TEST_F(AnimatorTest, TimeScaleZeroFreezesTimeHooksAndTransitions) {
    Clip("Walk",
         R"({"length": 1, "loop": true, "curves": [{"property": "position.x", "keys": [[0, 0], [1, 4]]}]})");
    Animator* a = MakeAnimated(R"({"parameters": [{"name": "Go", "type": "trigger"}], "states": [
        {"name": "Walk", "clip": "Walk", "hooks": [{"kind": "JournalHook"}],
         "transitions": [{"to": "B", "conditions": [{"mode": "trigger", "parameter": "Go"}]}]}, {"name": "B"}]})");
    // Stands at 0.25, where x is 0.25 * 4 = 1. Both values must be unchanged after the frozen
    // frames.
    Frames(2);
    world.time().timeScale = 0;
    // Set while time stands still. The trigger has to outlast the pause, because the first running
    // frame is expected to act on it.
    a->SetTrigger("Go");
    size_t entries = Journal().size();
    Frames(5);
    EXPECT_EQ(Journal().size(), entries);
    EXPECT_EQ(a->currentStateName(), "Walk");
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo().normalizedTime, 0.25f);
    EXPECT_FLOAT_EQ(a->object().localPosition.x, 1);
    world.time().timeScale = 1;
    Frames(1);
    EXPECT_EQ(a->currentStateName(), "B");
}

TEST_F(AnimatorTest, AnUnscaledAnimatorRunsWhileTheGameIsPaused) {
    Animator* a = MakeAnimated(kTwoStates);
    // Takes the animator off the scaled clock, so the time scale of 0 below does not stop its
    // evaluation.
    a->updateMode = AnimatorUpdateMode::UnscaledTime;
    world.time().timeScale = 0;
    Frames(1);
    a->SetTrigger("Go");
    Frames(1);
    EXPECT_EQ(a->currentStateName(), "B");
}

TEST_F(AnimatorTest, SwitchedOffAndOnItStartsOverFromTheDefaultState) {
    Animator* a = MakeAnimated(
        R"({"parameters": [{"name": "IsRun", "type": "bool"}, {"name": "Kind", "type": "int", "default": 2}],
      "states": [
        {"name": "Idle", "hooks": [{"kind": "JournalHook", "fields": {"id": "i"}}],
         "transitions": [{"to": "Run", "conditions": [{"mode": "if", "parameter": "IsRun"}]}]},
        {"name": "Run", "hooks": [{"kind": "JournalHook", "fields": {"id": "r"}}]}]})");
    Frames(1);
    a->SetBool("IsRun", true);
    a->SetInteger("Kind", 5);
    Frames(1);
    ASSERT_EQ(a->currentStateName(), "Run");
    // No frame runs between off and on, and the parameters are checked before the next one. Their
    // reset to the defaults, false and 2, therefore comes from the switching itself.
    a->object().SetActive(false);
    a->object().SetActive(true);
    EXPECT_FALSE(a->GetBool("IsRun"));
    EXPECT_EQ(a->GetInteger("Kind"), 2);
    Frames(1);
    // The dropped state gets no exit: switching off is not leaving the state.
    EXPECT_EQ(Journal(), (Lines{"i.Enter Idle", "i.Exit Idle", "r.Enter Run", "i.Enter Idle"}));
}

TEST_F(AnimatorTest, PlayJumpsToAStateAtTheNextEvaluation) {
    Animator* a = MakeAnimated(kTwoStates);
    Frames(1);
    EXPECT_FALSE(a->Play("Nowhere"));
    // Play only books the jump and reports whether the state exists. The current state is still A
    // until a frame evaluates the request.
    EXPECT_TRUE(a->Play("B"));
    EXPECT_EQ(a->currentStateName(), "A");
    // A gets its exit as with a normal transition, and B is entered without an update in the same
    // frame.
    Frames(1);
    EXPECT_EQ(Journal(), (Lines{"a.Enter A", "a.Exit A", "b.Enter B"}));
    EXPECT_TRUE(a->HasState(0, Animator::StringToHash("B")));
}

// As the dead state returns its zombie to the pool from its update.
class Despawner : public StateMachineBehaviour {
    DM_STATE_HOOK(Despawner)
public:
    // Switches the object off from inside the animator's own update, so the animator has to cope
    // with being disabled while it is calling this hook.
    void OnStateUpdate(Animator& a, const AnimatorStateInfo& info, int) override {
        if (info.normalizedTime >= 0.5f) a.object().SetActive(false);
    }
};

TEST_F(AnimatorTest, AHookMayDisableItsCharacterFromItsUpdate) {
    Animator* a = MakeAnimated(R"({"states": [{"name": "Dead"}]})");
    // Replaces the JSON controller before any frame has run with one built in code, which can
    // carry the Despawner above.
    a->SetController(std::make_shared<AnimatorController>([] {
        AnimatorController c;
        AnimatorStateDef s;
        s.name = "Dead";
        // The hash is stored beside the name and has to be made from the same text.
        s.nameHash = Animator::StringToHash("Dead");
        s.behaviours.push_back(std::make_shared<Despawner>());
        c.states.push_back(std::move(s));
        return c;
    }()));
    // The state has no clip, but its normalized time still has to advance and reach 0.5 within
    // these frames for the hook to act.
    Frames(3);
    EXPECT_FALSE(a->object().activeSelf());
    Frames(2);
    a->object().SetActive(true);
    Frames(1);
    EXPECT_EQ(a->currentStateName(), "Dead");
    // The state starts again at 0. Had it gone on from where it stopped, the hook could switch the
    // character off again straight away.
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo().normalizedTime, 0);
}

// Swaps its animator's controller from inside its own call, and writes after it.
class Swapper : public StateMachineBehaviour {
    DM_STATE_HOOK(Swapper)
public:
    std::shared_ptr<const AnimatorController> next;
    std::string note;
    void OnStateEnter(Animator& a, const AnimatorStateInfo&, int) override {
        // Drops the controller this hook was called for. The write that follows goes to the hook's
        // own member, so the animator must keep the hook alive until the call returns.
        a.SetController(next);
        note = "swapped";
    }
};

TEST_F(AnimatorTest, AHookMaySwapItsAnimatorsControllerFromItsOwnCall) {
    auto next = Controller(kTwoStates);
    auto first = std::make_shared<AnimatorController>();
    AnimatorStateDef s;
    s.name = "Start";
    s.nameHash = Animator::StringToHash("Start");
    auto swapper = std::make_shared<Swapper>();
    // Set on the controller's hook, while the animator calls its own copy. The copy has to take
    // the pointer along for the swap to happen.
    swapper->next = next;
    s.behaviours.push_back(swapper);
    first->states.push_back(std::move(s));
    SceneObject* o = world.CreateObject("o");
    auto* a = o->AddComponent<Animator>();
    a->SetController(first);
    // The first frame enters Start, which swaps the controller. The second enters A of the new
    // one, so the journal holds an Enter and no Update.
    Frames(2);
    EXPECT_EQ(a->controller(), next);
    EXPECT_EQ(Journal(), Lines{"a.Enter A"});
}

// Puts its animator back in its authored pose when switched off, as pooled characters do.
class RebindOnDisable : public Behaviour {
    DM_KIND(RebindOnDisable)
public:
    // Runs while the clip's write to "active" is still in progress, so Rebind re-enters the
    // animator in the middle of applying a sample.
    void OnDisable() override { object().GetComponent<Animator>()->Rebind(); }
};

TEST_F(AnimatorTest, AClipMaySwitchOffItsOwnObjectWhoseHandlersRebindTheAnimator) {
    // The "active" curve is listed between two others, so there can be values left to write when
    // the object goes off.
    Clip("Vanish", R"({"length": 1, "curves": [{"property": "scale.x", "keys": [[0, 1], [1, 3]]},
        {"property": "active", "keys": [[0, true], [0.5, false]]}, {"property": "position.x", "keys": [[0, 4]]}]})");
    Animator* a = MakeAnimated(R"({"states": [{"name": "Vanish", "clip": "Vanish"}]})");
    a->object().AddComponent<RebindOnDisable>();
    // The third frame reaches 0.5, where the clip switches the object off and sampling alone would
    // give scale.x the value 2.
    Frames(3);
    EXPECT_FALSE(a->object().activeSelf());
    EXPECT_FLOAT_EQ(a->object().localScale.x, 1) << "the authored pose is back";
    // The clip keys position.x at 4. Finding 0 shows that no sampled value was written over the
    // pose after Rebind had restored it.
    EXPECT_FLOAT_EQ(a->object().localPosition.x, 0);
}

}  // namespace
