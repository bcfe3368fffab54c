// The front end's kinds as a scene file writes them, with the game's own sounds.

#include <gtest/gtest.h>

#include <filesystem>

#include "core/AudioManager.h"
#include "core/MapMenu.h"
#include "core/PrefKeys.h"
#include "platform/content/ContentLoader.h"
#include "platform/save/PrefStore.h"
#include "platform/scene/World.h"
#include "platform/ui/Ui.h"

namespace dm {
namespace {

// Fields that point at other objects hold paths from the scene's root, such as
// "AudioManager/Click" for a child and "Helicopter" for a root object. Marker1's button carries
// its whole action as data: the target object, the op and the argument 9.
constexpr const char* kScene = R"({
  "objects": [
    { "name": "AudioManager",
      "components": [ { "kind": "AudioManager",
        "gunSounds": ["gun_pistol", "gun_mp5", "gun_m3", "gun_ak", "gun_awp", "gun_fire", "gun_rocket"],
        "zombieAttackSound": ["zombie_attack_0", "zombie_attack_1", "zombie_attack_2"],
        "click": "ui_click", "mainMusic": ["music_home", "music_gameplay"],
        "background": "AudioManager/Music", "uiClick": "AudioManager/Click",
        "hellicopter": "Helicopter" } ],
      "children": [
        { "name": "Music", "components": [ { "kind": "AudioSource", "loop": true } ] },
        { "name": "Click", "components": [ { "kind": "AudioSource" } ] } ] },
    { "name": "Helicopter" },
    { "name": "Canvas", "components": [ { "kind": "Canvas" }, { "kind": "MapMenu",
        "missionLabel": "Canvas/Label", "missionElement": ["Canvas/Marker1"] } ],
      "children": [
        { "name": "Label", "components": [ { "kind": "RectTransform" }, { "kind": "Text" } ] },
        { "name": "Marker1", "components": [ { "kind": "RectTransform" }, { "kind": "Image" },
            { "kind": "Button", "onClick": [ { "target": "Canvas", "op": "LoadMissionInfo", "arg": 9 } ] } ] } ] }
  ]
})";

TEST(FrontEndKindsTest, ASceneFileSetsClipsChannelsAndBindsTheMapsControls) {
    World world;
    ContentLoader loader(std::filesystem::path(DUNMARROW_TEST_DATA) / ".." / ".." / "content");
    // On failure the first load error is shown; the check for an empty list keeps errors()[0] from
    // reading past its end.
    ASSERT_TRUE(loader.LoadSceneText(world, "Home", kScene))
        << (loader.errors().empty() ? "" : loader.errors()[0]);

    AudioManager* audio = AudioManager::Instance();
    ASSERT_NE(audio, nullptr);
    // An ASSERT, because index 6 on the next line needs all seven clips to be there.
    ASSERT_EQ(audio->gunSounds.size(), 7u);
    EXPECT_EQ(audio->gunSounds[6]->name, "gun_rocket");
    EXPECT_EQ(audio->background->object().name, "Music");
    EXPECT_EQ(audio->hellicopter.get(), world.Find("Helicopter"));
    // Index 1 of mainMusic is music_gameplay. It plays on the background channel, so it adds
    // nothing to the uiClick events counted at the end.
    audio->PlayMainMusic(1);
    EXPECT_TRUE(audio->background->isPlaying());

    SceneObject* marker = world.Find("Marker1");
    world.StepFixed();
    // Invoking onClick runs the bound action without a touch or hit test: the 9 from the scene
    // reaches LoadMissionInfo on the Canvas, and the label reads "Mission 9".
    marker->GetComponent<Button>()->onClick.Invoke();
    EXPECT_EQ(world.Find("Label")->GetComponent<Text>()->text, "Mission 9");
    EXPECT_EQ(world.Service<AudioService>().EventsOf(*audio->uiClick).size(), 1u);  // the tap clicked
}

}  // namespace
}  // namespace dm
