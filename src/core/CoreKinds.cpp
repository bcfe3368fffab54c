#include "core/CoreKinds.h"

#include <string_view>

#include "core/FrontEndKinds.h"
#include "core/GameControls.h"
#include "core/GameOver.h"
#include "core/Helicopter.h"
#include "core/LevelScripts.h"
#include "core/MisionSprite.h"
#include "core/MissionObjective.h"
#include "core/PausePanel.h"
#include "core/ShopSprite.h"
#include "core/UIInterfaceScript.h"
#include "core/UIState.h"
#include "platform/content/ContentLibraries.h"
#include "platform/content/ContentRegistry.h"
#include "platform/ui/Ui.h"

namespace dm {

void RegisterCoreKinds() {
    GameControls::Register();
    Kind<UIState>();
    RegisterFrontEndKinds();
    Kind<LevelScripts>()
        .Field("helicopter", &LevelScripts::helicopter)
        .Template("_Tommy", &LevelScripts::_Tommy)
        .Template("_Jack", &LevelScripts::_Jack)
        .Template("_Daniel", &LevelScripts::_Daniel)
        .Template("_Maria", &LevelScripts::_Maria)
        .Field("_background", &LevelScripts::_background)
        .Field("_foreGround", &LevelScripts::_foreGround)
        .Op("HelicopterAppear", &LevelScripts::HelicopterAppear);
    Kind<Helicopter>()
        .Field("pickUpPoint", &Helicopter::pickUpPoint)
        .Template("bomb", &Helicopter::bomb)
        .Field("bombTotal", &Helicopter::bombTotal)
        .Op("PickUpPlayer", &Helicopter::PickUpPlayer)
        .Op("GenBomb", &Helicopter::GenBomb)
        .Op("ShowMissionComplete", &Helicopter::ShowMissionComplete);
    Kind<UIInterfaceScript>()
        .Field("gameOverPanel", &UIInterfaceScript::gameOverPanel)
        .Field("pausePanel", &UIInterfaceScript::pausePanel)
        .Field("gamePlayPanel", &UIInterfaceScript::gamePlayPanel)
        .Op("StartGame", &UIInterfaceScript::StartGame)
        .Op("OnButton",
            static_cast<void (UIInterfaceScript::*)(std::string_view)>(&UIInterfaceScript::OnButton))
        .Op("PauseGame", &UIInterfaceScript::PauseGame)
        .Op("Resume", &UIInterfaceScript::Resume)
        .Op("QuitGame", &UIInterfaceScript::QuitGame)
        .Op("EndGame", &UIInterfaceScript::EndGame);
    Kind<PausePanel>()
        .Field("missionText", &PausePanel::missionText)
        .Field("missionProgress", &PausePanel::missionProgress)
        .Field("targetIcon", &PausePanel::targetIcon);
    Kind<GameOver>()
        .Field("resultMessage", &GameOver::resultMessage)
        .Field("zombieValue", &GameOver::zombieValue)
        .Field("cashValue", &GameOver::cashValue)
        .Field("coinValue", &GameOver::coinValue);
    Kind<MissionObjective>()
        .Field("objective", &MissionObjective::objective)
        .Field("progress", &MissionObjective::progress);
    Kind<MisionSprite>().Field("missionSprite", &MisionSprite::missionSprite);
    Kind<ShopSprite>()
        .Field("heroSprite", &ShopSprite::heroSprite)
        .Field("gunSprite", &ShopSprite::gunSprite)
        .Field("itemSprite", &ShopSprite::itemSprite)
        .Field("purchaseIcon", &ShopSprite::purchaseIcon);
}

}  // namespace dm
