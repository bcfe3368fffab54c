// The mission-flow kinds as a content file names them: every field and operation the gameplay
// scene sets or binds reaches the code.

#include <gtest/gtest.h>

#include <memory>

#include "core/GameOver.h"
#include "core/Helicopter.h"
#include "core/LevelScripts.h"
#include "core/MissionManager.h"
#include "core/PausePanel.h"
#include "core/PrefKeys.h"
#include "core/Scripts.h"
#include "core/UIInterfaceScript.h"
#include "platform/content/ContentLoader.h"
#include "platform/content/ContentTestKinds.h"  // test content folders
#include "platform/save/MemoryPrefStore.h"
#include "platform/save/PrefStore.h"
#include "platform/scene/World.h"
#include "platform/ui/Ui.h"
#include "social/AdsControl.h"
#include "social/ScriptedAdSdk.h"
#include "world/SmartPool.h"

namespace dm {
namespace {

// References in this scene are text: objects by their path from a root, as in "Helicopter/Hook",
// and templates by bare name, as in "Bomb" or "Jack". Two hero slots are null, so the test needs
// template files for Tommy and Jack alone. The scenery sets, the helicopter and the three panels
// start inactive, so finding one switched on later shows that code did it.
constexpr const char* kScene = R"({"objects": [
  {"name": "Ads", "components": [{"kind": "AdsControl", "InterstitialID_Android": "ca-app-pub-test/1",
                                  "VideoGameID_Android": "1234567", "VideoZoneID": "rewardedVideoZone"}]},
  {"name": "Background", "children": [{"name": "Set0", "active": false}, {"name": "Set1", "active": false}]},
  {"name": "Foreground", "children": [{"name": "Set0", "active": false}, {"name": "Set1", "active": false}]},
  {"name": "Helicopter", "active": false,
   "components": [{"kind": "Helicopter", "pickUpPoint": "Helicopter/Hook", "bomb": "Bomb", "bombTotal": 4}],
   "children": [{"name": "Hook", "position": [0, -1, 0]}]},
  {"name": "Canvas", "components": [{"kind": "Canvas"},
      {"kind": "UIInterfaceScript", "gameOverPanel": "Canvas/GameOverPanel", "pausePanel": "Canvas/PausePanel",
       "gamePlayPanel": "Canvas/GamePanel"}],
   "children": [
     {"name": "GamePanel", "active": false, "children": [
        {"name": "Pause", "components": [{"kind": "RectTransform"}, {"kind": "Image"}, {"kind": "Button"}]}]},
     {"name": "PausePanel", "active": false,
      "components": [{"kind": "PausePanel", "missionText": "Canvas/PausePanel/Mission",
                      "missionProgress": "Canvas/PausePanel/Progress", "targetIcon": "Canvas/PausePanel/Icon"}],
      "children": [
        {"name": "Mission", "components": [{"kind": "RectTransform"}, {"kind": "Text"}]},
        {"name": "Progress", "components": [{"kind": "RectTransform"}, {"kind": "Text"}]},
        {"name": "Icon", "components": [{"kind": "RectTransform"}, {"kind": "Image"}]},
        {"name": "Go on", "components": [{"kind": "RectTransform"}, {"kind": "Image"},
            {"kind": "Button", "onClick": [{"target": "Canvas", "op": "OnButton", "arg": "Resume"}]}]}]},
     {"name": "GameOverPanel", "active": false,
      "components": [{"kind": "GameOver", "resultMessage": "Canvas/GameOverPanel/Message",
                      "zombieValue": "Canvas/GameOverPanel/Kills", "cashValue": "Canvas/GameOverPanel/Cash",
                      "coinValue": "Canvas/GameOverPanel/Coins"}],
      "children": [
        {"name": "Message", "components": [{"kind": "RectTransform"}, {"kind": "Text"}]},
        {"name": "Kills", "components": [{"kind": "RectTransform"}, {"kind": "Text"}]},
        {"name": "Cash", "components": [{"kind": "RectTransform"}, {"kind": "Text"}]},
        {"name": "Coins", "components": [{"kind": "RectTransform"}, {"kind": "Text"}]}]}]},
  {"name": "LevelScripts", "components": [{"kind": "LevelScripts", "helicopter": "Helicopter",
      "_Tommy": "Tommy", "_Jack": "Jack", "_Daniel": null, "_Maria": null,
      "_background": ["Background/Set0", "Background/Set1"], "_foreGround": ["Foreground/Set0", "Foreground/Set1"]}]}
]})";

// A hero is known to the registry by its avatar.
constexpr const char* kHero = R"({"components": [{"kind": "Tommy"}]})";

// One mission is played from start to end in a single world, and the parts depend on each other:
// load, pause and resume, twenty kills, pick-up, bombs, result. ASSERT guards the pointers that
// later steps use, EXPECT the plain values.
TEST(MissionContentTest, GameplaySceneFromContentPlaysAMission) {
    World w;
    MemoryPrefStore prefs;
    // The store must be in place before the scene loads, because the bootstrap reads the chosen
    // mission and the equipped hero from it as it starts.
    w.SetPrefs(&prefs);
    // Installed ahead of the scene so that the ids AdsControl passes on are recorded and can be
    // read back below.
    ScriptedAds sdk = ScriptedAds::Install(w);
    // Mission 1 decides most values below: 20 "ZOMBIES" as the goal, a bonus of 20 coins and,
    // being odd, scenery set 1.
    prefs.SetInt(PrefKeys::CurrentMission, 1);
    prefs.SetInt("equip_hero_1", 1);

    ContentLoader loader(dmtest::WriteContent({{"settings.json", dmtest::kTestSettings},
                                               {"templates/Tommy.json", kHero},
                                               {"templates/Jack.json", kHero},
                                               {"templates/Bomb.json", R"({})"},
                                               {"scenes/GamePlay.json", kScene}}));
    // This silences the log, but errors are still collected and compared with an empty string
    // below.
    loader.SetLogErrors(false);
    ASSERT_TRUE(loader.LoadSettings());
    loader.Install(w);
    std::string errors;
    ASSERT_TRUE(loader.LoadScene(w, "GamePlay"));
    // A true result from LoadScene is not taken as enough. The collected errors are joined into
    // one string, so a failed comparison prints the whole list at once.
    for (auto& e : loader.errors())
        errors += e + "\n";
    ASSERT_EQ(errors, "");
    // The first tick turns on the HUD panel, which the scene data leaves inactive.
    w.StepFixed();

    auto* ads = AdsControl::Instance();
    ASSERT_NE(ads, nullptr);
    EXPECT_EQ(sdk.interstitials->created.at(0)->unitId, "ca-app-pub-test/1");
    EXPECT_EQ(sdk.videos->initializedWith.at(0), "1234567");
    // The zone id is read from the component's field, while the two ids above are checked by what
    // reached the ad SDK.
    EXPECT_EQ(ads->VideoZoneID, "rewardedVideoZone");

    LevelScripts* level = Scripts::levelScript.get();
    ASSERT_NE(level, nullptr);
    ASSERT_TRUE(level->spawnedHero);
    // Heroes are numbered from 0 (Tommy 0, Jack 1), so "equip_hero_1" selects Jack.
    EXPECT_EQ(level->spawnedHero->name, "Jack");
    EXPECT_TRUE(w.Find("Background")->FindChild("Set1")->activeSelf());
    EXPECT_TRUE(w.Find("GamePanel"));

    // The HUD's pause button is bound by name; the pause panel's button by the scene data.
    w.StepFixed();
    // Invoke runs the bound listeners directly, without pointer input. This button has no onClick
    // entry in the scene data, so a binding made in code has to answer.
    w.Find("GamePanel")->FindChild("Pause")->GetComponent<Button>()->onClick.Invoke();
    EXPECT_EQ(w.time().timeScale, 0);
    SceneObject* pause = w.Find("PausePanel");
    ASSERT_NE(pause, nullptr);
    // These two texts prove that the paths in missionText and missionProgress were resolved: one
    // shows mission 1's short description, the other the progress over the goal, still 0 of 20.
    EXPECT_EQ(pause->FindChild("Mission")->GetComponent<Text>()->text, "Kill 20 skeletons");
    EXPECT_EQ(pause->FindChild("Progress")->GetComponent<Text>()->text, "0/20");
    // This click goes through the scene data: operation "OnButton" on "Canvas" with the argument
    // "Resume", which sets the time scale from 0 back to 1.
    pause->FindChild("Go on")->GetComponent<Button>()->onClick.Invoke();
    EXPECT_EQ(w.time().timeScale, 1);

    // The 20th event meets the goal and calls the helicopter. The tick after the loop is needed
    // for the pick-up, which hides the hero and writes "Mission1".
    for (int i = 0; i < 20; ++i)
        MissionManager::ProcessTarget("ZOMBIES");
    w.StepFixed();
    SceneObject* heli = w.Find("Helicopter");
    ASSERT_NE(heli, nullptr);
    EXPECT_EQ(prefs.GetInt("Mission1"), 1);
    EXPECT_FALSE(level->spawnedHero->activeSelf());
    // The scene data gives no layerPlayer, yet the mask must hold bit 10 alone, which is 1024.
    EXPECT_EQ(heli->GetComponent<Helicopter>()->layerPlayer, LayerMaskBits{1} << 10);

    // The departure animation's events.
    ASSERT_TRUE(SendOperation(*heli, "GenBomb"));
    std::vector<PoolIdentify*> bombs;
    w.FindObjectsOfType(bombs);
    // Four comes from bombTotal in the scene data. The search is for PoolIdentify and not for
    // bombs as such, so another pooled object in this scene would upset the count.
    EXPECT_EQ(bombs.size(), 4u);
    ASSERT_TRUE(SendOperation(*heli, "ShowMissionComplete"));
    // 65 frames of 1/60 s are about 1.08 s, just past the one-second wait before the result panel
    // opens.
    for (int i = 0; i < 65; ++i)
        w.StepFixed();
    SceneObject* result = w.Find("GameOverPanel");
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->FindChild("Message")->GetComponent<Text>()->text, "Mission completed");
    // No coins were picked up, so the 20 shown are mission 1's bonus alone. The store began
    // without coins, so its total below is 20 as well.
    EXPECT_EQ(result->FindChild("Coins")->GetComponent<Text>()->text, "20");
    EXPECT_EQ(prefs.GetInt(PrefKeys::Coin), 20);
    EXPECT_EQ(prefs.GetInt(PrefKeys::Zombie), 20);
}

TEST(MissionContentTest, KindsRegisterWithoutProblems) {
    // Problems are added as failures without stopping, so one run lists them together.
    for (const auto& p : ContentRegistry::Instance().problems())
        ADD_FAILURE() << p;
    // These are the names as content files spell them. A kind renamed in code but not in content
    // is found here by its old name, and the streamed text tells which one is missing.
    for (const char* kind : {"LevelScripts", "Helicopter", "UIInterfaceScript", "PausePanel", "GameOver",
                             "MisionSprite", "ShopSprite", "AdsControl"})
        EXPECT_NE(ContentRegistry::Instance().FindKind(kind), nullptr) << kind;
}

}  // namespace
}  // namespace dm
