/*
 * Prepares a mission when the gameplay scene wakes and shows the helicopter later. Awake spawns
 * the hero, publishes this object through Scripts::levelScript, resets the mission state from the
 * saved number and only then picks the scenery from it; Start begins the HUD and the music.
 * HelicopterAppear is called by MissionManager::CompleteMission.
 */
#include "core/LevelScripts.h"

#include "core/AudioManager.h"
#include "core/GameData.h"
#include "core/MissionManager.h"
#include "core/PrefKeys.h"
#include "core/Scripts.h"
#include "core/UIInterfaceScript.h"
#include "core/UIState.h"
#include "platform/base/Log.h"
#include "platform/render/Camera.h"
#include "platform/save/PrefStore.h"
#include "platform/scene/World.h"

namespace dm {

namespace {
// Only switches a set on; the other set stays as the scene has it. An index outside the list or an
// empty reference does nothing.
void ActivateSet(const std::vector<Ref<SceneObject>>& sets, int k) {
    if (k < 0 || static_cast<size_t>(k) >= sets.size()) return;
    if (SceneObject* o = sets[static_cast<size_t>(k)].get()) o->SetActive(true);
}
}  // namespace

SceneObject* LevelScripts::HeroTemplate(int index) const {
    switch (index) {
        case 0:
            return _Tommy.get();
        case 1:
            return _Jack.get();
        case 2:
            return _Daniel.get();
        case 3:
            return _Maria.get();
        default:
            return nullptr;
    }
}

void LevelScripts::Awake() {
    World& w = world();
    w.time().targetFrameRate = 60;

    // The first hero with equip flag 1 ends the search, even when its template is missing;
    // spawnedHero then stays unset.
    for (int i = 0; i < kHeroCount; ++i) {
        if (GameData::GetEquipItemStatus("hero", i) != 1) continue;
        if (SceneObject* hero = HeroTemplate(i))
            spawnedHero = w.Instantiate(*hero, Vec3{0, 0, 0}, object().rotation());
        break;
    }

    Scripts::levelScript = this;
    if (UIState* state = UIState::Instance()) state->currenState = UIState::UI_STATE::GAMEPLAY;
    // Has to come before the scenery choice, which reads the missionIndex stored here.
    MissionManager::LoadMissionProgress(w.prefs().GetInt(PrefKeys::CurrentMission));

    // Even missions use set 0, odd ones set 1; a negative number from a damaged save still picks one.
    const int k = ((MissionManager::missionData.missionIndex % 2) + 2) % 2;
    // For example, -3 % 2 is -1, which becomes 1 and picks set 1.
    ActivateSet(_background, k);
    ActivateSet(_foreGround, k);
}

void LevelScripts::Start() {
    if (UIInterfaceScript* ui = Scripts::interfaceScript.get()) ui->StartGame();
    if (AudioManager* audio = AudioManager::Instance()) audio->PlayMainMusic(1);
}

void LevelScripts::HelicopterAppear() {
    if (MissionManager::missionLost) return;
    Log::Info("Clear");
    SceneObject* h = helicopter.get();
    if (!h) return;
    h->SetActive(true);
    const Camera* cam = Camera::main(world());
    // A camera at x 10 puts the helicopter at x 7; without a main camera it goes to x -3.
    const float x = cam ? cam->object().position().x : 0.0f;
    h->SetPosition(Vec3{x - 3, 9, 0});
}

}  // namespace dm
