/*
 * Checks when a World calls the hooks of behaviours, frame hooks, routines and scene loaders.
 * Recording classes append one line per call to a shared journal, a test drives the world with
 * StepFixed, and the whole journal is compared with an exact list, so a missing, extra or swapped
 * call fails. The journal is global to the file: the fixture empties it before each test, and
 * tests with several stages empty it again in between.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene/World.h"

using namespace dm;

namespace {

std::vector<std::string> journal;

// Writes every hook it receives into the journal, prefixed with its name.
class Recorder : public Behaviour {
    DM_KIND(Recorder)
public:
    explicit Recorder(std::string i = "r") : id(std::move(i)) {}
    std::string id;
    void Awake() override { journal.push_back(id + ".Awake"); }
    void OnEnable() override { journal.push_back(id + ".OnEnable"); }
    void Start() override { journal.push_back(id + ".Start"); }
    void Update() override { journal.push_back(id + ".Update"); }
    void LateUpdate() override { journal.push_back(id + ".LateUpdate"); }
    void OnDisable() override { journal.push_back(id + ".OnDisable"); }
    void OnDestroy() override { journal.push_back(id + ".OnDestroy"); }
};

class PhaseHook : public FrameHook {
public:
    void RunPhase(FramePhase p) override {
        // The phase's numeric value is the index, so this order has to follow the enum; a phase
        // with a value above 3 would read past the end.
        static const char* names[] = {"Input", "Animate", "Triggers", "Render"};
        journal.push_back(std::string("hook.") + names[static_cast<int>(p)]);
    }
};

// Records when its routines resume.
class RoutineRecorder : public Behaviour {
    DM_KIND(RoutineRecorder)
public:
    void Start() override {
        StartRoutine(EveryFrame());
        StartRoutine(AtEnd());
    }
    // Waits before it records, so the call in Start writes nothing and the first entry comes with
    // the first resume.
    Routine EveryFrame() {
        for (;;) {
            co_await NextFrame();
            journal.push_back("routine.frame");
        }
    }
    Routine AtEnd() {
        for (;;) {
            co_await EndOfFrame();
            journal.push_back("routine.end");
        }
    }
    void Update() override { journal.push_back("u.Update"); }
    void LateUpdate() override { journal.push_back("u.LateUpdate"); }
};

class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override { journal.clear(); }
    World world;
};

TEST_F(Lifecycle, FramePhasesRunInTheDocumentedOrder) {
    PhaseHook hook;
    world.AddHook(&hook);
    world.CreateObject("o")->AddComponent<RoutineRecorder>();
    world.StepFixed();  // starts the routines
    // Drops the entries of the first frame, which holds the start of the routines, so that only an
    // ordinary frame is compared.
    journal.clear();
    world.StepFixed();
    // NextFrame resumes between Update and LateUpdate, after the Animate phase; EndOfFrame resumes
    // after Render, as the last thing in the frame.
    EXPECT_EQ(journal,
              (std::vector<std::string>{"hook.Input", "u.Update", "hook.Animate", "routine.frame",
                                        "u.LateUpdate", "hook.Triggers", "hook.Render", "routine.end"}));
}

TEST_F(Lifecycle, HooksOfOneBehaviourFromCreationToDestruction) {
    SceneObject* o = world.CreateObject("o");
    o->AddComponent<Recorder>();
    // Both hooks run inside AddComponent, before any frame; Start waits for the first step.
    EXPECT_EQ(journal, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    world.StepFixed();
    world.StepFixed();
    o->SetActive(false);
    o->SetActive(true);
    world.Destroy(o);
    // Nine entries are 2 from AddComponent, 3 from the first frame, 2 from the second and 2 from
    // switching the object off and on. Destroy itself adds none.
    EXPECT_EQ(journal.size(), 9u) << "destruction waits for the end of the frame";
    world.StepFixed();
    // Start is not repeated after the object is activated again, and the doomed object still gets
    // its Update and LateUpdate in the last frame before OnDisable and OnDestroy.
    EXPECT_EQ(journal,
              (std::vector<std::string>{"r.Awake", "r.OnEnable", "r.Start", "r.Update", "r.LateUpdate",
                                        "r.Update", "r.LateUpdate", "r.OnDisable", "r.OnEnable", "r.Update",
                                        "r.LateUpdate", "r.OnDisable", "r.OnDestroy"}));
}

TEST_F(Lifecycle, InactiveObjectsWaitForTheirFirstActivation) {
    SceneObject* parent = world.CreateObject("p");
    parent->SetActive(false);
    // The child is switched on itself but sits under an inactive parent, which is enough to hold
    // back even Awake.
    SceneObject* child = world.CreateObject("c", parent);
    child->AddComponent<Recorder>("c");
    world.StepFixed();
    EXPECT_TRUE(journal.empty());
    parent->SetActive(true);
    world.StepFixed();
    EXPECT_EQ(journal,
              (std::vector<std::string>{"c.Awake", "c.OnEnable", "c.Start", "c.Update", "c.LateUpdate"}));
}

TEST_F(Lifecycle, DisabledBehaviourIsAwakenedButNotEnabled) {
    SceneObject* o = world.CreateObject("o");
    {
        // The batch delays the wake-up to its closing brace, so the behaviour is already disabled
        // when it is awakened. Without it AddComponent would call OnEnable before
        // SetEnabled(false) could run.
        World::Batch batch(world);
        o->AddComponent<Recorder>()->SetEnabled(false);
    }
    world.StepFixed();
    // Awake depends on the object being active; OnEnable, Start and the updates also need the
    // behaviour to be enabled.
    EXPECT_EQ(journal, (std::vector<std::string>{"r.Awake"}));
    o->GetComponent<Recorder>()->SetEnabled(true);
    world.StepFixed();
    EXPECT_EQ(journal,
              (std::vector<std::string>{"r.Awake", "r.OnEnable", "r.Start", "r.Update", "r.LateUpdate"}));
}

// Spawns a recorder from its Update and destroys another one.
class Spawner : public Behaviour {
    DM_KIND(Spawner)
public:
    Ref<SceneObject> victim;
    int spawned = 0;
    void Update() override {
        // Only the first call finds 0 and goes on; later frames just raise the count, so one
        // object is spawned and one destroyed.
        if (spawned++ > 0) return;
        SceneObject* o = world().CreateObject("late");
        o->AddComponent<Recorder>("late");
        world().Destroy(victim.get());
    }
};

TEST_F(Lifecycle, ObjectsAddedOrRemovedDuringTheWalkAreSafe) {
    SceneObject* victim = world.CreateObject("victim");
    victim->AddComponent<Recorder>("v");
    world.CreateObject("spawner")->AddComponent<Spawner>()->victim = victim;
    world.StepFixed();  // the spawner acts in its first Update
    // The newcomer is awakened in the middle of the walk but gets no Start, Update or LateUpdate
    // in this frame. The victim, created before the spawner, has already had its Update and still
    // gets LateUpdate, because destruction waits for the end of the frame.
    EXPECT_EQ(journal,
              (std::vector<std::string>{"v.Awake", "v.OnEnable", "v.Start", "v.Update", "late.Awake",
                                        "late.OnEnable", "v.LateUpdate", "v.OnDisable", "v.OnDestroy"}));
    journal.clear();
    world.StepFixed();
    EXPECT_EQ(journal, (std::vector<std::string>{"late.Start", "late.Update", "late.LateUpdate"}));
}

// Moves its own object to the root when it receives the chosen hook.
class Leaver : public Behaviour {
    DM_KIND(Leaver)
public:
    explicit Leaver(bool whenAwake = true) : inAwake(whenAwake) {}
    bool inAwake;
    void Awake() override {
        if (inAwake) object().SetParent(nullptr);
    }
    void OnEnable() override {
        if (!inAwake) object().SetParent(nullptr);
    }
};

TEST_F(Lifecycle, AChildThatLeavesItsParentInAHookDoesNotMakeItsSiblingsMissTheirs) {
    // The leaver writes nothing, so the list holds only its siblings. Awake and OnEnable come
    // object by object, while the later hooks go phase by phase over both.
    const std::vector<std::string> expected{"b.Awake",      "b.OnEnable",  "c.Awake",  "c.OnEnable",
                                            "b.Start",      "c.Start",     "b.Update", "c.Update",
                                            "b.LateUpdate", "c.LateUpdate"};
    for (bool inAwake : {true, false}) {
        SCOPED_TRACE(inAwake ? "leaves in Awake" : "leaves in OnEnable");
        journal.clear();
        World w;
        SceneObject* parent = w.CreateTemplate("p");
        w.CreateObject("leaver", parent)->AddComponent<Leaver>(inAwake);
        w.CreateObject("b", parent)->AddComponent<Recorder>("b");
        w.CreateObject("c", parent)->AddComponent<Recorder>("c");

        // Woken by activation, and as a copy in one batch.
        parent->SetActive(false);
        SceneObject* hidden = w.Instantiate(*parent);
        hidden->SetActive(true);
        w.StepFixed();
        EXPECT_EQ(journal, expected);
        // Removes the first copy's recorders, whose updates would otherwise mix with those of the
        // second copy; the entries of their destruction are cleared below.
        w.Destroy(hidden);
        w.StepFixed();

        journal.clear();
        parent->SetActive(true);
        w.Instantiate(*parent);
        w.StepFixed();
        EXPECT_EQ(journal, expected);
    }
}

TEST_F(Lifecycle, ScenesLoadAtTheEndOfTheFrameAndKeepPersistentObjects) {
    world.RegisterScene("A", [](World& w) {
        w.CreateObject("a")->AddComponent<Recorder>("a");
        SceneObject* keep = w.CreateObject("keep");
        keep->AddComponent<Recorder>("k");
        w.DontDestroyOnLoad(keep);
        return true;
    });
    world.RegisterScene("B", [](World& w) {
        w.CreateObject("b")->AddComponent<Recorder>("b");
        return true;
    });
    int loads = 0;
    world.OnSceneLoaded([&] { ++loads; });
    ASSERT_TRUE(world.LoadSceneNow("A"));
    // LoadSceneNow runs the loader before it returns, so the hooks are there without a frame.
    EXPECT_EQ(journal, (std::vector<std::string>{"a.Awake", "a.OnEnable", "k.Awake", "k.OnEnable"}));
    journal.clear();
    // Only requests the change: the active scene stays A until the end of the next frame.
    world.LoadScene("B");
    EXPECT_EQ(world.activeScene(), "A");
    world.StepFixed();
    EXPECT_EQ(world.activeScene(), "B");
    // The old scene gets its whole frame, then is torn down before the new one wakes. The
    // persistent k has no OnDisable or OnDestroy here.
    EXPECT_EQ(journal, (std::vector<std::string>{"a.Start", "k.Start", "a.Update", "k.Update", "a.LateUpdate",
                                                 "k.LateUpdate", "a.OnDisable", "a.OnDestroy", "b.Awake",
                                                 "b.OnEnable"}));
    EXPECT_NE(world.Find("keep"), nullptr);
    EXPECT_EQ(world.Find("a"), nullptr);
    // The immediate and the deferred load each count once.
    EXPECT_EQ(loads, 2);
    EXPECT_FALSE(world.LoadSceneNow("Nowhere"));
}

}  // namespace

namespace {
// Hooks held back by a batch must not reach an object that is gone when the batch closes. The
// object was never awakened, so OnDisable and OnDestroy are not due either; the journal is read
// after the scope because its end is where the hooks would be delivered.
TEST_F(Lifecycle, AnObjectDestroyedBeforeItsBatchEndsGetsNoHooks) {
    {
        World::Batch batch(world);
        SceneObject* o = world.CreateObject("o");
        o->AddComponent<Recorder>();
        world.Destroy(o);
        world.StepFixed();  // frees it while the batch is still open
    }
    EXPECT_TRUE(journal.empty());
}
}  // namespace
