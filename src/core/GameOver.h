#pragma once
// The result panel: "Mission completed" or "Mission fail", the kills, cash and coins of the
// mission, and their payment into the save, once, when the panel is first shown.

#include "platform/scene/Object.h"

namespace dm {

class Text;

class GameOver : public Behaviour {
    DM_KIND(GameOver)
public:
    static constexpr const char* kCompleted = "Mission completed";
    static constexpr const char* kFailed = "Mission fail";

    Ref<Text> resultMessage;
    Ref<Text> zombieValue;
    Ref<Text> cashValue;
    Ref<Text> coinValue;

    static void Describe(auto& kind) {
        kind.Field("resultMessage", &GameOver::resultMessage)
            .Field("zombieValue", &GameOver::zombieValue)
            .Field("cashValue", &GameOver::cashValue)
            .Field("coinValue", &GameOver::coinValue);
    }
    int cashGotten = 0;
    int coinGotten = 0;

    void OnEnable() override;

private:
    bool paid_ = false;
};

}  // namespace dm
