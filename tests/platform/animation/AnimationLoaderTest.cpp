/*
 * Feeds JSON text to the animation library and compares the error strings it returns, where an
 * empty string means success. Controllers and clips each have a table of broken inputs, every row
 * with the message it must cause. A controller finds its clips by name in the same library, so
 * clips have to be loaded before the controllers that use them. The last test takes the same path
 * through real files in a folder and then plays the result on an animator.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/animation/AnimationTestKit.h"

using namespace dm;
using namespace dm::testkit;

namespace {

class AnimationLoaderTest : public AnimationFixture {
protected:
    // Walk has to be in the library before a controller names it, or the load would stop at an
    // unknown clip instead of the mistake under test.
    void SetUp() override {
        AnimationFixture::SetUp();
        Clip("Walk", R"({"length": 1, "loop": true})");
    }
};

TEST_F(AnimationLoaderTest, AMistakeNamesTheFileThePlaceAndWhatWasExpected) {
    // The mistake sits in the third state, so its place reads /states/2, counted from 0: Rise is
    // 0, Walk is 1 and Attack is 2. The comment inside the text must not cause an error of its
    // own.
    const char* zombie = R"({
      // a comment, as content files may have
      "parameters": [{"name": "Attack", "type": "trigger"}],
      "states": [{"name": "Rise"}, {"name": "Walk", "clip": "Walk"},
        {"name": "Attack", "transitions": [{"to": "Walk", "conditions": [{"mode": "eq", "parameter": "Attack"}]}]}]})";
    // The first argument is the name the controller is looked up by, the second is the file name
    // that opens the message.
    EXPECT_EQ(library.LoadController("Zombie", "content/animators/Zombie.json", zombie),
              "content/animators/Zombie.json: /states/2/transitions/0/conditions/0/mode: expected one of if, "
              "ifnot, "
              "equals, greater, less, notequal, trigger, got \"eq\"");
    // A controller with a mistake is not stored, so looking it up gives null.
    EXPECT_EQ(library.FindController("Zombie"), nullptr);
}

TEST_F(AnimationLoaderTest, ControllerMistakes) {
    // The error is a part of the message and not the whole of it. Rows that begin with "Test: "
    // also pin down that the place or the JSON error comes straight after the file name.
    struct Case {
        const char* json;
        const char* error;
    };
    // Apart from its one mistake a row has to be valid, or another message could come first.
    // Places count from 0, while lines and columns count from 1: in the row with a bracket too
    // many, the first closing bracket is character 26 and the extra one is 27. The value 1e999 is
    // well-formed JSON but larger than a double can hold, so it is reported as out of range and
    // not as a syntax error.
    const Case cases[] = {
        {R"({"states": [{"name": "A", "transitions": [{"to": "Rn", "exitTime": 1}]}, {"name": "Run"}]})",
         "/states/0/transitions/0/to: unknown state \"Rn\"; states are A, Run"},
        {R"({"parameters": [{"name": "IsRun", "type": "bool"}], "states": [{"name": "A", "transitions": [
            {"to": "A", "conditions": [{"mode": "if", "parameter": "IsRn"}]}]}]})",
         "/states/0/transitions/0/conditions/0/parameter: unknown parameter \"IsRn\""},
        {R"({"states": [{"name": "A", "hooks": [{"kind": "SMBAtack"}]}]})",
         "/states/0/hooks/0/kind: unknown state hook kind \"SMBAtack\""},
        {R"({"states": [{"name": "A", "hooks": [{"kind": "JournalHook", "fields": {"ofset": 1}}]}]})",
         "/states/0/hooks/0/fields/ofset: JournalHook has no field of this name; fields are id, scale, flag, "
         "updates, mode"},
        {R"({"states": [{"name": "A", "hooks": [{"kind": "JournalHook", "fields": {"scale": "big"}}]}]})",
         "/states/0/hooks/0/fields/scale: expected a number, got \"big\""},
        {R"({"states": [{"name": "A", "hooks": [{"kind": "JournalHook", "fields": {"updates": 1.5}}]}]})",
         "/states/0/hooks/0/fields/updates: expected a whole number, got 1.5"},
        {R"({"states": [{"name": "A", "hooks": [{"kind": "JournalHook", "fields": {"mode": "Shout"}}]}]})",
         "/states/0/hooks/0/fields/mode: expected one of Quiet, Loud, got \"Shout\""},
        {R"({"parameters": [{"name": "b", "type": "bool"}], "states": [{"name": "A", "transitions": [
            {"to": "A", "conditions": [{"mode": "equals", "parameter": "b", "threshold": 1}]}]}]})",
         "/states/0/transitions/0/conditions/0/mode: mode equals does not apply to the bool parameter \"b\""},
        {R"({"parameters": [{"name": "i", "type": "int"}], "states": [{"name": "A", "transitions": [
            {"to": "A", "conditions": [{"mode": "greater", "parameter": "i"}]}]}]})",
         "/states/0/transitions/0/conditions/0/threshold: missing"},
        {R"({"states": [{"name": "A", "transitions": [{"to": "A", "exitTime": 1, "duration": 0.25}]}]})",
         "/states/0/transitions/0/duration: expected 0 (sprite animation does not blend), got 0.25"},
        {R"({"states": [{"name": "A", "transitions": [{"to": "A"}]}]})",
         "/states/0/transitions/0: a transition needs conditions or an exitTime"},
        {R"({"states": [{"name": "A", "clip": "Nope"}]})", "/states/0/clip: unknown clip \"Nope\""},
        {R"({"states": [{"name": "A"}, {"name": "A"}]})", "/states/1/name: a second state \"A\""},
        {R"({"states": []})", "/states: expected at least one state"},
        {R"({"stats": []})",
         "/stats: unknown field; expected one of parameters, defaultState, states, anyState"},
        {R"({"states": [{"name": "A"}], "defaultState": "B"})",
         "/defaultState: unknown state \"B\"; states are A"},
        {R"({"parameters": [{"name": "t", "type": "trigger", "default": true}], "states": [{"name": "A"}]})",
         "/parameters/0/default: unexpected: a trigger starts unset"},
        {R"({"parameters": [{"name": "t", "type": "string"}], "states": [{"name": "A"}]})",
         "/parameters/0/type: expected one of bool, int, float, trigger, got \"string\""},
        {R"({"states": [{"name": "A", "transitions": [{"to": "A", "exitTime": 1, "canTransitionToSelf": false}]}]})",
         "/states/0/transitions/0/canTransitionToSelf: unknown field"},
        {R"({"states": [{"name": "A", "speed": -1}]})",
         "/states/0/speed: expected a number of 0 or more, got -1"},
        {R"({"states": [{"name": "A"}]]})", "Test: invalid JSON: parse error at line 1, column 27"},
        {R"({"states": [{"name": "A", "speed": 1e999}]})",
         "Test: /states/0/speed: number 1e999 is out of range"},
        {R"({"states": [{"name": "A", "name": "B"}]})", "Test: /states/0/name: duplicate key \"name\""},
        {R"([1, 2])", "Test: expected an object, got [1,2]"},
    };
    for (const Case& c : cases) {
        std::string err = library.LoadController("Test", "Test", c.json);
        // Prints both texts on a mismatch, since the rows share one check and its line number
        // would not tell which row failed.
        EXPECT_NE(err.find(c.error), std::string::npos) << "got: " << err << "\nwanted: " << c.error;
    }
}

TEST_F(AnimationLoaderTest, ClipMistakes) {
    // Makes GenBomb the one known operation. The misspelt GenBmb is then refused, while the other
    // event rows get past the name and reach their own mistakes. It must be set before the clips
    // are loaded, because names are checked during the load.
    AnimationEvents::SetOperationCheck([](std::string_view op) { return op == "GenBomb"; });
    struct Case {
        const char* json;
        const char* error;
    };
    // A key is a pair, so /keys/1/1 is the value of the second key and /keys/1/0 is its time. Key
    // times have to rise, which is why 0.25 after 0.5 is refused, and they may not pass the clip's
    // length. The event argument 4294967296 is 2 to the power of 32, too large for a 32-bit
    // integer. In the 1e400 row the number begins at character 12, the column the message gives.
    const Case cases[] = {
        {R"({"length": 0})", "/length: expected a number above 0, got 0"},
        {R"({"loop": true})", "/length: missing"},
        {R"({"length": 1e400})", "Clip: /length: number 1e400 is out of range at line 1, column 12"},
        {R"({"length": 1, "curves": [{"property": "scale.x", "keys": [[0, 1], [0.5, -2e308]]}]})",
         "Clip: /curves/0/keys/1/1: number -2e308 is out of range"},
        {R"({"length": 1, "loop": true, "loop": false})", "Clip: /loop: duplicate key \"loop\""},
        {R"({"length": 1, "curves": [{"property": "position.x", "keys": [[0.5, 0], [0.25, 1]]}]})",
         "/curves/0/keys/1/0: expected a time after 0.5, got 0.25"},
        {R"({"length": 1, "curves": [{"property": "position.x", "keys": [[0, 0], [2, 1]]}]})",
         "/curves/0/keys/1/0: expected a number from 0 to the clip's length 1.0, got 2"},
        {R"({"length": 1, "curves": [{"property": "position.w", "keys": [[0, 0]]}]})",
         "/curves/0/property: expected position.x/y/z, rotation.x/y/z, scale.x/y/z, active or a registered "
         "Kind.property, got \"position.w\""},
        {R"({"length": 1, "curves": [{"property": "Unregistered.sprite", "keys": [[0, "a"]]}]})",
         "/curves/0/property: expected position.x/y/z"},
        {R"({"length": 1, "curves": [{"property": "position.x", "keys": [[0, "a"]]}]})",
         "/curves/0/keys/0/1: expected a number, got \"a\""},
        {R"({"length": 1, "curves": [{"property": "active", "keys": [[0, 1]]}]})",
         "/curves/0/keys/0/1: expected true or false, got 1"},
        {R"({"length": 1, "curves": [{"property": "FakeSprite.sprite", "keys": [[0, 3]]}]})",
         "/curves/0/keys/0/1: expected a string, got 3"},
        {R"({"length": 1, "curves": [{"property": "active", "interpolation": "linear", "keys": [[0, true]]}]})",
         "/curves/0/interpolation: expected one of step, got \"linear\""},
        {R"({"length": 1, "curves": [{"property": "scale.x", "keys": []}]})",
         "/curves/0/keys: expected at least one key"},
        {R"({"length": 1, "curves": [{"property": "scale.x", "keys": [0, 1]}]})",
         "/curves/0/keys/0: expected a key [time, value], got 0"},
        {R"({"length": 1, "curves": [{"path": "Body/", "property": "scale.x", "keys": [[0, 1]]}]})",
         "/curves/0/path: expected child names separated by single slashes"},
        {R"({"length": 1, "events": [{"time": 0.5, "function": "GenBmb"}]})",
         "/events/0/function: no behaviour has an operation named \"GenBmb\""},
        {R"({"length": 1, "events": [{"time": 0.5, "function": "GenBomb", "int": 1, "text": "x"}]})",
         "/events/0: expected at most one argument (int, float or text)"},
        {R"({"length": 1, "events": [{"time": 0.5, "function": "GenBomb", "int": 4294967296}]})",
         "/events/0/int: expected a 32-bit whole number"},
        {R"({"length": 1, "events": [{"time": 1.5, "function": "GenBomb"}]})",
         "/events/0/time: expected a number from 0 to the clip's length"},
    };
    for (const Case& c : cases) {
        std::string err = library.LoadClip("Clip", "Clip", c.json);
        // Searching for a part lets a row leave out the tail of a long message, as the
        // Unregistered.sprite row does.
        EXPECT_NE(err.find(c.error), std::string::npos) << "got: " << err << "\nwanted: " << c.error;
    }
    // Events may be written in any time order, unlike curve keys: 1.5 stands before 0.5 here and
    // the clip still loads.
    EXPECT_EQ(library.LoadClip("Drop", "Drop", R"({"length": 2, /* dropped at the pick-up */
        "events": [{"time": 1.5, "function": "GenBomb"}, {"time": 0.5, "function": "GenBomb", "int": 3}]})"),
              "");
    auto drop = library.FindClip("Drop");
    ASSERT_TRUE(drop);
    // The list is indexed next, so the test must stop if an event is missing.
    ASSERT_EQ(drop->events.size(), 2u);
    // The event at 0.5 has moved to the front, and it is the one that carries the 3.
    EXPECT_EQ(drop->events[0].argument.intValue, 3) << "events are kept in time order";
}

TEST_F(AnimationLoaderTest, LoadsAFolderAndKeepsTheFilesThatAreSound) {
    namespace fs = std::filesystem;
    fs::path root = fs::path(testing::TempDir()) / "dm_animation_content";
    // The folder name is the same on each run, so files left by a run that stopped early have to
    // go first.
    fs::remove_all(root);
    fs::create_directories(root / "clips");
    fs::create_directories(root / "animators");
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the folder is read.
    auto write = [&](const fs::path& p, const char* text) { std::ofstream(root / p) << text; };
    write("clips/ZombieWalk.json", R"({"length": 0.5, "loop": true,
        "curves": [{"path": "Body", "property": "FakeSprite.sprite", "keys": [[0, "walk0"], [0.25, "walk1"]]}]})");
    // This clip fails to load, and Bad.json below names it, so one bad file leads to two errors.
    write("clips/Broken.json", R"({"length": "long"})");
    // A file that is not JSON is passed over without an error, which the count of 2 below depends
    // on.
    write("clips/notes.txt", "not a clip");
    write("animators/Zombie.json", R"({"parameters": [{"name": "Attack", "type": "trigger"}],
        "states": [{"name": "Walk", "clip": "ZombieWalk", "hooks": [{"kind": "JournalHook", "fields": {"id": "z"}}]}]})");
    write("animators/Bad.json", R"({"states": [{"name": "A", "clip": "Broken"}]})");

    std::vector<std::string> errors = library.LoadDirectory(root);
    // The messages use forward slashes, so the expected paths are built in the same form on every
    // platform.
    std::string base = root.generic_string();
    ASSERT_EQ(errors.size(), 2u);
    // The clip's error comes before the controller's because clips are loaded first. One broken
    // file does not stop the others from loading.
    EXPECT_EQ(errors[0], base + "/clips/Broken.json: /length: expected a number, got \"long\"");
    EXPECT_EQ(errors[1], base + "/animators/Bad.json: /states/0/clip: unknown clip \"Broken\"");
    auto zombie = library.FindController("Zombie");
    ASSERT_TRUE(zombie);
    // The state holds the same clip that the library hands out under that name.
    EXPECT_EQ(zombie->states[0].clip, library.FindClip("ZombieWalk"));

    // The loaded controller drives an animator.
    SceneObject* z = world.CreateObject("Zombie");
    // The child must be called Body and carry a FakeSprite, because the clip's curve finds its
    // target by that path and kind.
    auto* sprite = world.CreateObject("Body", z)->AddComponent<FakeSprite>();
    z->AddComponent<Animator>()->SetController(zombie);
    // The first frame enters Walk at time 0 and the second moves it on by 0.25 seconds, where the
    // key walk1 begins. A third frame would reach 0.5, the clip's length, and loop round to walk0.
    Frames(2);
    EXPECT_EQ(sprite->sprite, "walk1");
    EXPECT_EQ(Journal(), (Lines{"z.Enter Walk", "z.Update Walk"}));

    // A folder that does not exist gives one error in the list.
    EXPECT_EQ(library.LoadDirectory(root / "missing"),
              std::vector<std::string>{(root / "missing").generic_string() + ": not a folder"});
    // A failed ASSERT above returns before this line, which is why the folder is also cleared at
    // the start.
    fs::remove_all(root);
}

}  // namespace
