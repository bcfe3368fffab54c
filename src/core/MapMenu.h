#pragma once
// The mission map: which missions can be played, the briefing of the tapped one, the four panels
// opened from the map, and the start of the chosen mission.

#include <vector>

#include "core/MissionData.h"
#include "platform/scene/Handle.h"
#include "platform/scene/Object.h"

namespace dm {

class Text;
struct Sprite;

class MapMenu : public Behaviour {
    DM_KIND(MapMenu)
public:
    static constexpr int kGroupSize = 3;

    Ref<SceneObject> shopPanel;
    Ref<SceneObject> achievementPanel;
    Ref<SceneObject> purchasePanel;
    Ref<SceneObject> settingPanel;
    Ref<SceneObject> playButton;
    std::vector<Ref<SceneObject>> missionElement;  // marker of mission n at n - 1
    Ref<Text> missionLabel;
    Ref<Text> missionLongInfo;
    Ref<Text> missionShortInfo;
    // The tapped mission's marker wears chosenMarker, the others openMarker.
    const Sprite* openMarker = nullptr;
    const Sprite* chosenMarker = nullptr;

    MissionData _currentMission;  // the tapped mission

    void Start() override;

    void OpenShop();
    void OpenAchievement();
    void OpenPurchase();
    void OpenSetting();
    void HidenAllPanel();
    // Hides completed missions' markers and shows the playable ones not yet completed.
    void LoadMissionActive();
    // The briefing of mission _index (1 to 18); other numbers are ignored with a warning.
    void LoadMissionInfo(int _index);
    void Play();

    static void Describe(auto& kind) {
        kind.Field("shopPanel", &MapMenu::shopPanel)
            .Field("achievementPanel", &MapMenu::achievementPanel)
            .Field("purchasePanel", &MapMenu::purchasePanel)
            .Field("settingPanel", &MapMenu::settingPanel)
            .Field("playButton", &MapMenu::playButton)
            .Field("missionElement", &MapMenu::missionElement)
            .Field("missionLabel", &MapMenu::missionLabel)
            .Field("missionLongInfo", &MapMenu::missionLongInfo)
            .Field("missionShortInfo", &MapMenu::missionShortInfo)
            .Field("openMarker", &MapMenu::openMarker)
            .Field("chosenMarker", &MapMenu::chosenMarker)
            .Op("OpenShop", &MapMenu::OpenShop)
            .Op("OpenAchievement", &MapMenu::OpenAchievement)
            .Op("OpenPurchase", &MapMenu::OpenPurchase)
            .Op("OpenSetting", &MapMenu::OpenSetting)
            .Op("HidenAllPanel", &MapMenu::HidenAllPanel)
            .Op("LoadMissionActive", &MapMenu::LoadMissionActive)
            .Op("LoadMissionInfo", &MapMenu::LoadMissionInfo)
            .Op("Play", &MapMenu::Play);
    }

private:
    void Open(const Ref<SceneObject>& panel);
    void SetMarker(int mission, bool shown);
    void ShowChosen(int mission);
};

}  // namespace dm
