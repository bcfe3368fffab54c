#pragma once
// The achievements panel: six fixed goals over the kills, the missions and the guns. The first goal
// in a fixed order that is reached and not yet claimed shows its claim button; a claim pays 5 cash
// and marks the goal for good.

#include <array>
#include <vector>

#include "platform/scene/Handle.h"
#include "platform/scene/Object.h"

namespace dm {

class PurchaseMenu;

class Achievement : public Behaviour {
    DM_KIND(Achievement)
public:
    static constexpr int kGoalCount = 6;
    static constexpr int kReward = 5;  // cash
    // Which claim button each goal shows, in the order the goals are tested: the fourth goal shows
    // the fifth button and the fifth goal the fourth.
    static constexpr std::array<int, kGoalCount> kButtonOfGoal{0, 1, 2, 4, 3, 5};

    std::vector<Ref<SceneObject>> claimBtn;  // six
    Ref<PurchaseMenu> purchase;
    // Shown beside the goals already claimed, by goal (optional).
    std::vector<Ref<SceneObject>> claimedMark;

    void CheckMission();
    void ResetMission();
    // Claims the goal whose mark is "Achieve" + (index + 1), if it is reached and not yet claimed.
    void Claim(int index);
    void CloseAchievement();

    // Goal number goal (1 to 6) is reached / claimed.
    static bool Reached(int goal);
    static bool Claimed(int goal);

    static void Describe(auto& kind) {
        kind.Field("claimBtn", &Achievement::claimBtn)
            .Field("purchase", &Achievement::purchase)
            .Field("claimedMark", &Achievement::claimedMark)
            .Op("CheckMission", &Achievement::CheckMission)
            .Op("ResetMission", &Achievement::ResetMission)
            .Op("Claim", &Achievement::Claim)
            .Op("CloseAchievement", &Achievement::CloseAchievement);
    }

    void Start() override;

private:
    void ShowMarks();
};

}  // namespace dm
