/*
 * Binds the front end's component types, member by member, to the names that content files use for
 * them. Each helper handles one type, and RegisterFrontEndKinds runs them all. A Field ties a name
 * to a data member, an Op ties a name to a method. The strings are the contract with the content:
 * a C++ member can be renamed freely as long as its string stays the same.
 */
#include "core/FrontEndKinds.h"

#include "core/AudioManager.h"
#include "core/HomeManager.h"
#include "core/KeyButton.h"
#include "core/MapMenu.h"
#include "core/Setting.h"
#include "platform/content/ContentLibraries.h"
#include "platform/content/ContentRegistry.h"
#include "platform/ui/Ui.h"

namespace dm {

namespace {

// Holds the same names in the same order as AudioManager::Describe, so a change to one list has to
// be made in the other to keep them equal. The volume setters and ApplySavedSettings are not bound
// either and are called from code.
void RegisterAudioManager() {
    using A = AudioManager;
    // SetMusicState and SetSoundState take a switch, which controls cannot pass; Setting calls them.
    Kind<A>()
        .Field("gunSounds", &A::gunSounds)
        .Field("meeled1Sound", &A::meeled1Sound)
        .Field("playerHurtSound", &A::playerHurtSound)
        .Field("playerDieSound", &A::playerDieSound)
        .Field("zombieAttackSound", &A::zombieAttackSound)
        .Field("zombieRaiseSound", &A::zombieRaiseSound)
        .Field("zombieDieSound", &A::zombieDieSound)
        .Field("bombExplosion", &A::bombExplosion)
        .Field("coinAddSound", &A::coinAddSound)
        .Field("outOfBullet", &A::outOfBullet)
        .Field("click", &A::click)
        .Field("mainMusic", &A::mainMusic)
        .Field("background", &A::background)
        .Field("characterAttack", &A::characterAttack)
        .Field("playerGetHurt", &A::playerGetHurt)
        .Field("zombieDead", &A::zombieDead)
        .Field("zombieAttack", &A::zombieAttack)
        .Field("zombieRaise", &A::zombieRaise)
        .Field("coinAdd", &A::coinAdd)
        .Field("explosion", &A::explosion)
        .Field("uiClick", &A::uiClick)
        .Field("hellicopter", &A::hellicopter)
        .Op("PlayGunSound", &A::PlayGunSound)
        .Op("BasketStick", &A::BasketStick)
        .Op("PlayAudioZombieRise", &A::PlayAudioZombieRise)
        .Op("PlayZombieAttack", &A::PlayZombieAttack)
        .Op("PlayZombieDie", &A::PlayZombieDie)
        .Op("PlayExplosionBomb", &A::PlayExplosionBomb)
        .Op("PlayPlayerHurt", &A::PlayPlayerHurt)
        .Op("PlayPlayerDie", &A::PlayPlayerDie)
        .Op("AddCoin", &A::AddCoin)
        .Op("OutOfAmmo", &A::OutOfAmmo)
        .Op("PlayClick", &A::PlayClick)
        .Op("PlayMainMusic", &A::PlayMainMusic);
}

// The leading underscore is part of names such as _onState, so content has to write it too.
void RegisterSetting() {
    Kind<Setting>()
        .Field("_onState", &Setting::_onState)
        .Field("_offState", &Setting::_offState)
        .Field("musicIcon", &Setting::musicIcon)
        .Field("soundIcon", &Setting::soundIcon)
        .Field("_onText", &Setting::_onText)
        .Field("_offText", &Setting::_offText)
        .Op("LoadInfo", &Setting::LoadInfo)
        .Op("ToggleMusic", &Setting::ToggleMusic)
        .Op("ToggleSound", &Setting::ToggleSound)
        .Op("QuitSetting", &Setting::QuitSetting);
}

// Only the bars, the two menus and the two menu operations get names here.
void RegisterHomeManager() {
    // LoadMenu is a routine the manager starts itself; it is not bound.
    Kind<HomeManager>()
        .Field("loadingBar", &HomeManager::loadingBar)
        .Field("fullBar", &HomeManager::fullBar)
        .Field("topMenu", &HomeManager::topMenu)
        .Field("mapMenu", &HomeManager::mapMenu)
        .Op("OpenMenu", &HomeManager::OpenMenu)
        .Op("ActiveMenu", &HomeManager::ActiveMenu);
}

// The strings repeat the members' spelling, HidenAllPanel included. Correcting the string alone
// would cut off content that uses the present name.
void RegisterMapMenu() {
    Kind<MapMenu>()
        .Field("shopPanel", &MapMenu::shopPanel)
        .Field("achievementPanel", &MapMenu::achievementPanel)
        .Field("purchasePanel", &MapMenu::purchasePanel)
        .Field("settingPanel", &MapMenu::settingPanel)
        .Field("playButton", &MapMenu::playButton)
        .Field("missionElement", &MapMenu::missionElement)
        .Field("missionLabel", &MapMenu::missionLabel)
        .Field("missionLongInfo", &MapMenu::missionLongInfo)
        .Field("missionShortInfo", &MapMenu::missionShortInfo)
        .Op("OpenShop", &MapMenu::OpenShop)
        .Op("OpenAchievement", &MapMenu::OpenAchievement)
        .Op("OpenPurchase", &MapMenu::OpenPurchase)
        .Op("OpenSetting", &MapMenu::OpenSetting)
        .Op("HidenAllPanel", &MapMenu::HidenAllPanel)
        .Op("LoadMissionActive", &MapMenu::LoadMissionActive)
        .Op("LoadMissionInfo", &MapMenu::LoadMissionInfo)
        .Op("Play", &MapMenu::Play);
}

// Gives the values of UiKey their text names before the kind that has the key field. A further
// enumerator needs its own pair here before content can name it.
void RegisterKeyButton() {
    RegisterEnum<UiKey>("UiKey", {{"Back", UiKey::Back}, {"Default", UiKey::Default}});
    Kind<KeyButton>().Field("key", &KeyButton::key);
}

}  // namespace

// The one way in from other files, since the helpers sit in an unnamed namespace. A new helper has
// no effect until it is called here.
void RegisterFrontEndKinds() {
    RegisterKeyButton();
    RegisterAudioManager();
    RegisterSetting();
    RegisterHomeManager();
    RegisterMapMenu();
}

}  // namespace dm
