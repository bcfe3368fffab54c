/*
 * Settles a finished mission when its object is enabled. It reads the outcome, bonuses and
 * pick-ups from MissionManager's static state, works out the totals, fills the labels, then adds
 * the same totals to the saved balances. Those statics must therefore still hold the finished
 * mission's values at that moment.
 */
#include "core/GameOver.h"

#include <string>

#include "core/AudioManager.h"
#include "core/GameData.h"
#include "core/MissionManager.h"
#include "core/PrefKeys.h"
#include "platform/base/Log.h"
#include "platform/save/PrefStore.h"
#include "platform/scene/World.h"
#include "platform/ui/Ui.h"
#include "social/AdsControl.h"

namespace dm {

namespace {
void Show(const Ref<Text>& label, int value) {
    if (Text* t = label.get()) t->text = std::to_string(value);
}
}  // namespace

void GameOver::OnEnable() {
    // The game-over routine may run again (a fence falling after the pick-up); pay once.
    if (paid_) return;
    // Set whatever the save returns, so enabling again neither pays nor refreshes the labels.
    paid_ = true;

    if (AdsControl* ads = AdsControl::Instance())
        if (ads->interstitial) ads->interstitial->Show();
    if (AudioManager* audio = AudioManager::Instance())
        if (SceneObject* h = audio->hellicopter.get()) h->SetActive(false);

    const MissionData& m = MissionManager::missionData;
    const bool won = m.completed;
    // With a bonus of 500 and 120 picked up, a win pays 620 and a loss 120.
    cashGotten = won ? SaturatingAdd(m.cashBonus, MissionManager::_cash) : MissionManager::_cash;
    coinGotten = won ? SaturatingAdd(m.coinBonus, MissionManager::_coin) : MissionManager::_coin;
    if (Text* t = resultMessage.get()) t->text = won ? kCompleted : kFailed;
    Show(zombieValue, MissionManager::_zombieKill);
    Show(cashValue, cashGotten);
    Show(coinValue, coinGotten);

    PrefStore& prefs = world().prefs();
    const int kills = MissionManager::_zombieKill;
    // AddCoin and AddCash use the current world's store, so this object must belong to that world
    // for the group to cover the kill count too.
    const bool saved = GameData::Group([&] {
        prefs.SetInt(PrefKeys::Zombie, SaturatingAdd(prefs.GetInt(PrefKeys::Zombie), kills));
        GameData::AddCoin(coinGotten);
        GameData::AddCash(cashGotten);
    });
    if (!saved) Log::Error("the mission's rewards could not be saved");
}

}  // namespace dm
