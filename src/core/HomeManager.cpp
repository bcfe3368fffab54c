#include "core/HomeManager.h"

#include "core/AudioManager.h"
#include "core/GameData.h"
#include "core/GameFolders.h"
#include "core/Notice.h"
#include "core/PrefKeys.h"
#include "core/UIState.h"
#include "platform/base/Log.h"
#include "platform/save/PrefStore.h"
#include "platform/scene/World.h"
#include "platform/ui/Ui.h"

namespace dm {

void HomeManager::Start() {
    if (AudioManager* a = AudioManager::Instance()) a->PlayMainMusic(0);
    if (world().prefs().GetInt(PrefKeys::StartShop) == 0) LoadShopStart();
    OpenMenu();
    world().time().targetFrameRate = kFrameRate;
}

void HomeManager::LoadShopStart() {
    // One save: a gift cut short must not be marked as given.
    const bool saved = GameData::Group([this] {
        GameData::BuyItem(PrefKeys::Gun, 0, 1);
        GameData::EquipItem(PrefKeys::Gun, 0, 1);
        GameData::BuyItem(PrefKeys::Hero, 0, 1);
        GameData::EquipItem(PrefKeys::Hero, 0, 1);
        world().prefs().SetInt(PrefKeys::StartShop, 1);
    });
    if (!saved)
        Log::Warning("HomeManager: the starting gift could not be saved; it is offered again next start");
}

void HomeManager::OpenMenu() {
    UIState* ui = UIState::Instance();
    if (ui && ui->currenState == UIState::UI_STATE::GAMEPLAY) {
        ActiveMenu();
        return;
    }
    if (loadingBar) loadingBar->SetActive(true);
    StartRoutine(LoadMenu(kLoadSeconds));
}

Routine HomeManager::LoadMenu(float _timer) {
    const double step = static_cast<double>(_timer) / kLoadSteps;
    // Each step is timed from the start, so frame rounding does not add up over fifty waits.
    const double start = world().time().time;
    for (int i = 1; i <= kLoadSteps; ++i) {
        co_await WaitSeconds(start + step * i - world().time().time);
        if (fullBar) fullBar->fillAmount = static_cast<float>(i) / kLoadSteps;
    }
    ActiveMenu();
}

void HomeManager::ActiveMenu() {
    if (UIState* ui = UIState::Instance()) ui->currenState = UIState::UI_STATE::HOME;
    if (loadingBar) loadingBar->SetActive(false);
    if (topMenu) topMenu->SetActive(true);
    if (mapMenu) mapMenu->SetActive(true);
    // What the player must know about the save (it was unreadable and moved aside), told once.
    std::string told;
    for (const std::string& n : world().Service<GameFolders>().TakeNotices())
        told += (told.empty() ? "" : "\n") + n;
    if (!told.empty()) ShowNotice(world(), told, kNoticeSeconds);
}

}  // namespace dm
