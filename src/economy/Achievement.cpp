/*
 * Works out from the saved preferences which goals are reached and claimed, and shows the claim
 * button of the first one still open. Nothing is cached, so each check reads the current saved
 * values. ResetMission has to run before CheckMission, because the check shows a button but hides
 * none.
 */
#include "economy/Achievement.h"

#include "core/AudioManager.h"
#include "core/GameData.h"
#include "core/PrefKeys.h"
#include "economy/PurchaseMenu.h"
#include "platform/base/Log.h"
#include "platform/save/PrefStore.h"
#include "platform/scene/World.h"

namespace dm {

namespace {

// Without a current world every value reads as 0, which means no kills, no completed mission and
// no claimed goal.
int Read(std::string_view key) {
    World* w = World::Current();
    return w ? w->prefs().GetInt(key) : 0;
}

int Kills() {
    return Read(PrefKeys::Zombie);
}

// A mission or a gun counts only when its flag is exactly 1.
bool Completed(int mission) {
    return Read(PrefKeys::Mission(mission)) == 1;
}

void SetShown(const std::vector<Ref<SceneObject>>& list, int i, bool shown) {
    if (i >= 0 && static_cast<size_t>(i) < list.size())
        if (SceneObject* o = list[static_cast<size_t>(i)].get()) o->SetActive(shown);
}

}  // namespace

bool Achievement::Reached(int goal) {
    switch (goal) {
        case 1:
            return Kills() >= 20;
        case 2:
            return Completed(6);
        case 3:
            return Kills() >= 50;
        // Missions 1 to 6 must all be completed; a single gap fails the goal.
        case 4:
            for (int m = 1; m <= 6; ++m)
                if (!Completed(m)) return false;
            return true;
        case 5:
            return Kills() >= 1000;
        case 6:
            for (int g = 0; g < PrefKeys::GunCount; ++g)
                if (GameData::GetItemStatus(PrefKeys::Gun, g) != 1) return false;
            return true;
        default:
            return false;
    }
}

bool Achievement::Claimed(int goal) {
    return Read(PrefKeys::Achieve(goal)) != 0;
}

void Achievement::Start() {
    ResetMission();
    CheckMission();
}

void Achievement::ResetMission() {
    for (int i = 0; i < kGoalCount; ++i)
        SetShown(claimBtn, i, false);
}

void Achievement::CheckMission() {
    ShowMarks();
    for (int goal = 1; goal <= kGoalCount; ++goal)
        if (Reached(goal) && !Claimed(goal)) {
            // Goals count from 1 and the table from 0, so goal 4 reads entry 3 and shows button 4.
            // Returning here keeps later goals hidden until this one is claimed.
            SetShown(claimBtn, kButtonOfGoal[static_cast<size_t>(goal - 1)], true);
            return;
        }
}

void Achievement::ShowMarks() {
    for (int goal = 1; goal <= kGoalCount; ++goal)
        SetShown(claimedMark, goal - 1, Claimed(goal));
}

// The index follows the goals, not the buttons: index 3 claims goal 4, although that goal's button
// is claimBtn[4].
void Achievement::Claim(int index) {
    PlayUiClick();
    const int goal = index + 1;
    // A claim pays once, and only for a goal that is reached: a repeated or stray call pays nothing.
    if (goal < 1 || goal > kGoalCount || !Reached(goal) || Claimed(goal)) return;
    // The mark and the cash go into one group so that they are saved together.
    const bool saved = GameData::Group([goal] {
        World::Current()->prefs().SetInt(PrefKeys::Achieve(goal), 1);
        GameData::AddCash(kReward);
    });
    if (!saved) Log::Warning("Achievement: the reward could not be saved; it can be claimed again");
    if (PurchaseMenu* p = purchase.get()) p->UpdateCash();
    // Hides the button just used, then shows the next open goal, if there is one.
    ResetMission();
    CheckMission();
}

void Achievement::CloseAchievement() {
    PlayUiClick();
    object().SetActive(false);
}

}  // namespace dm
