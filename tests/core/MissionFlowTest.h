/*
 * Provides the fixture that the mission flow tests share. The constructor prepares what outlasts a
 * scene: the store, the hero and bomb templates and a scene named "Home" to leave for. Enter then
 * builds the gameplay scene inside a batch, so its components start with their references filled
 * in. From there a test drives the game with Step and Report and reads the outcome from the public
 * components or, through Count, from the captured log.
 */
#pragma once
// A gameplay scene built in code: the bootstrap with four hero templates and two scenery sets, the
// helicopter with its animator and pick-up point, a camera, and the three gameplay screens.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameData.h"
#include "core/GameOver.h"
#include "core/Helicopter.h"
#include "core/LevelScripts.h"
#include "core/MissionManager.h"
#include "core/PausePanel.h"
#include "core/PrefKeys.h"
#include "core/Scripts.h"
#include "core/UIInterfaceScript.h"
#include "platform/animation/Animator.h"
#include "platform/base/Log.h"
#include "platform/render/Camera.h"
#include "platform/save/MemoryPrefStore.h"
#include "platform/scene/World.h"
#include "platform/ui/Ui.h"
#include "player/Tommy.h"

namespace dm::test {

class MissionScene : public ::testing::Test {
protected:
    MissionScene() {
        w.SetPrefs(&prefs);
        // This scene builds nothing and just reports success, so a test can leave the gameplay
        // scene by loading it.
        w.RegisterScene("Home", [](World&) { return true; });
        const char* heroes[] = {"Tommy", "Jack", "Daniel", "Maria"};
        for (int i = 0; i < 4; ++i) {
            heroTemplates[i] = w.CreateTemplate(heroes[i]);
            // The four templates carry the same component, so in these tests the heroes differ by
            // name alone.
            heroTemplates[i]->AddComponent<Tommy>();
        }
        bombTemplate = w.CreateTemplate("Bomb");
    }

    // Enters the gameplay scene for the stored mission, as the map leaves it.
    void Enter(int mission, std::vector<int> equippedHeroes = {0}) {
        // The mission and the heroes are stored first, because the bootstrap reads them when it
        // starts. Enter equips but never unequips, so a second call in the same test adds to what
        // is stored.
        w.prefs().SetInt(PrefKeys::CurrentMission, mission);
        for (int h : equippedHeroes)
            GameData::EquipItem("hero", h, 1);
        // Lives until Enter returns. The components added below start then, by which time the
        // assignments after them have been made.
        World::Batch batch(w);

        SceneObject* cam = w.CreateObject("Main Camera");
        cam->tag = "MainCamera";
        cam->AddComponent<Camera>();
        // Tests depend on these numbers: with x at 12 the helicopter is expected at (9, 9, 0).
        cam->SetPosition({12, 0, -10});

        helicopterObj = w.CreateObject("Helicopter");
        helicopter = helicopterObj->AddComponent<Helicopter>();
        animator = helicopterObj->AddComponent<Animator>();
        // The pick-up sets this flag, so it is declared by hand on an animator built without
        // content.
        animator->AddParameter("Leave", AnimatorParamType::Bool);
        SceneObject* point = w.CreateObject("PickUpPoint", helicopterObj);
        // Local to the helicopter: with the helicopter at (9, 9) the point is at (9, 7), the
        // centre of the bomb checks.
        point->localPosition = {0, -2, 0};
        helicopter->pickUpPoint = point;
        helicopter->bomb = bombTemplate;
        // Starts hidden, so a test can tell from the active flag whether the helicopter has been
        // called.
        helicopterObj->SetActive(false);

        for (int k = 0; k < 2; ++k) {
            sets[k] = w.CreateObject("Background" + std::to_string(k));
            fronts[k] = w.CreateObject("Foreground" + std::to_string(k));
            sets[k]->SetActive(false);
            fronts[k]->SetActive(false);
        }

        SceneObject* ui = w.CreateObject("Canvas");
        ui->AddComponent<Canvas>();
        screens = ui->AddComponent<UIInterfaceScript>();
        hud = w.CreateObject("GamePanel", ui);
        pause = w.CreateObject("PausePanel", ui);
        result = w.CreateObject("GameOverPanel", ui);
        pausePanel = pause->AddComponent<PausePanel>();
        gameOver = result->AddComponent<GameOver>();
        for (SceneObject* p : {hud, pause, result})
            p->SetActive(false);
        screens->gamePlayPanel = hud;
        screens->pausePanel = pause;
        screens->gameOverPanel = result;

        SceneObject* boot = w.CreateObject("LevelScripts");
        boot->SetEulerAngles({0, 180, 0});
        level = boot->AddComponent<LevelScripts>();
        level->helicopter = helicopterObj;
        level->_Tommy = heroTemplates[0];
        level->_Jack = heroTemplates[1];
        level->_Daniel = heroTemplates[2];
        level->_Maria = heroTemplates[3];
        level->_background = {sets[0], sets[1]};
        level->_foreGround = {fronts[0], fronts[1]};
    }

    // Frames of a fixed 1/60 s step.
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            w.StepFixed();
    }
    // Goes to the static MissionManager and needs no scene, so a loaded mission is enough to count
    // events.
    void Report(const char* key, int times = 1) {
        for (int i = 0; i < times; ++i)
            MissionManager::ProcessTarget(key);
    }
    // Counts entries whose whole text equals the message, over everything logged since the fixture
    // was created. A test that repeats a step has to subtract an earlier count.
    int Count(const char* message) const {
        int n = 0;
        for (auto& e : log.entries)
            n += e.message == message ? 1 : 0;
        return n;
    }

    World w;
    MemoryPrefStore prefs;
    MemoryLogSink log;
    SceneObject* heroTemplates[4] = {};
    SceneObject* bombTemplate = nullptr;
    // The pointers from here on, the template pointers aside, are null until Enter runs and are
    // set anew by each call. The fixture never deletes them; the objects belong to the world, so
    // do not use them after leaving the scene.
    SceneObject* helicopterObj = nullptr;
    Helicopter* helicopter = nullptr;
    Animator* animator = nullptr;
    SceneObject* sets[2] = {};
    SceneObject* fronts[2] = {};
    UIInterfaceScript* screens = nullptr;
    SceneObject* hud = nullptr;
    SceneObject* pause = nullptr;
    SceneObject* result = nullptr;
    PausePanel* pausePanel = nullptr;
    GameOver* gameOver = nullptr;
    LevelScripts* level = nullptr;
};

}  // namespace dm::test
