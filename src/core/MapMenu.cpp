/*
 * Drives the mission map from the saved completion flags. Start shows the playable markers and
 * resets the choice, LoadMissionInfo stores the tapped mission in _currentMission and fills the
 * briefing, and Play saves that mission's number before it loads the gameplay scene, which reads
 * the number back from the preferences. The panel openers share Open, which hides the four panels
 * before it shows one.
 */
#include "core/MapMenu.h"

#include <string>

#include "core/AudioManager.h"
#include "core/PrefKeys.h"
#include "platform/base/Log.h"
#include "platform/save/PrefStore.h"
#include "platform/scene/World.h"
#include "platform/ui/Ui.h"

namespace dm {

void MapMenu::Start() {
    LoadMissionActive();
    // A fresh MissionData has missionIndex 1, so Play without a tapped marker starts mission 1.
    _currentMission = MissionData{};
}

void MapMenu::Open(const Ref<SceneObject>& panel) {
    HidenAllPanel();
    if (panel) panel->SetActive(true);
    PlayUiClick();
}

void MapMenu::OpenShop() {
    Open(shopPanel);
}
void MapMenu::OpenAchievement() {
    Open(achievementPanel);
}
void MapMenu::OpenPurchase() {
    Open(purchasePanel);
}
void MapMenu::OpenSetting() {
    Open(settingPanel);
}

void MapMenu::HidenAllPanel() {
    for (const Ref<SceneObject>* p : {&shopPanel, &achievementPanel, &purchasePanel, &settingPanel})
        if (*p) (*p)->SetActive(false);
}

void MapMenu::SetMarker(int mission, bool shown) {
    // Mission 0 turns into a huge unsigned index, so the one bounds check below rejects it as well
    // as numbers past the list.
    const auto i = static_cast<size_t>(mission - 1);
    if (i < missionElement.size())
        if (SceneObject* o = missionElement[i].get()) o->SetActive(shown);
}

void MapMenu::LoadMissionActive() {
    const PrefStore& prefs = world().prefs();
    auto done = [&prefs](int n) { return prefs.GetInt(PrefKeys::Mission(n)) == 1; };
    for (int n = 1; n <= PrefKeys::MissionCount; ++n)
        if (done(n)) SetMarker(n, false);
    // The first group is always open; each later one opens when the group before it is complete.
    for (int first = 1; first <= PrefKeys::MissionCount; first += kGroupSize) {
        // Missions 4 to 6, for example, open only when 1, 2 and 3 all read 1.
        bool open = true;
        if (first > 1)
            for (int n = first - kGroupSize; n < first; ++n)
                open = open && done(n);
        // Unfinished markers of a closed group are not touched here; they keep the state they
        // already have.
        if (!open) continue;
        // Stays within the catalogue because MissionCount is a multiple of kGroupSize: the last
        // group starts at 16 and ends at 18. Completed missions read 1 and so stay hidden.
        for (int n = first; n < first + kGroupSize; ++n)
            if (prefs.GetInt(PrefKeys::Mission(n)) == 0) SetMarker(n, true);
    }
}

void MapMenu::LoadMissionInfo(int _index) {
    if (_index < 1 || _index > MissionData::MissionCount) {
        // A marker bound to a number outside the catalogue must not start a mission that does not exist.
        Log::Warning("MapMenu: no mission " + std::to_string(_index) + " to show");
        return;
    }
    PlayUiClick();
    if (playButton) playButton->SetActive(true);
    _currentMission.LoadMissionByID(_index);
    ShowChosen(_index);
    if (missionLabel) missionLabel->text = "Mission " + std::to_string(_currentMission.missionIndex);
    if (missionShortInfo) missionShortInfo->text = _currentMission.shortDescription;
    if (missionLongInfo) missionLongInfo->text = _currentMission.longDescriptsion;
}

void MapMenu::ShowChosen(int mission) {
    // Both pictures are needed; with either one missing the markers keep the sprites they have.
    if (!openMarker || !chosenMarker) return;
    for (size_t i = 0; i < missionElement.size(); ++i)
        if (SceneObject* o = missionElement[i].get())
            if (auto* img = o->GetComponent<Image>())
                img->sprite = static_cast<int>(i) == mission - 1 ? chosenMarker : openMarker;
}

void MapMenu::Play() {
    PlayUiClick();
    world().prefs().SetInt(PrefKeys::CurrentMission, _currentMission.missionIndex);
    world().LoadScene("GamePlay");
}

}  // namespace dm
