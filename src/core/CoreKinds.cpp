/*
 * Registers the game core's component types with the content registry in one call, naming the
 * control roles first. AudioManager lists its bindable fields and operations in its own Describe,
 * so a new member is added there, while a new component type is added to the list here.
 */
#include "core/CoreKinds.h"

#include "core/AudioManager.h"
#include "core/GameControls.h"
#include "core/GameOver.h"
#include "core/GamePanel.h"
#include "core/Helicopter.h"
#include "core/HomeManager.h"
#include "core/KeyButton.h"
#include "core/LevelScripts.h"
#include "core/MapMenu.h"
#include "core/MisionSprite.h"
#include "core/MissionContent.h"
#include "core/PausePanel.h"
#include "core/Setting.h"
#include "core/ShopSprite.h"
#include "core/UIInterfaceScript.h"
#include "core/UIState.h"
#include "core/VolumeSlider.h"
#include "platform/content/ContentLibraries.h"
#include "platform/content/ContentRegistry.h"
#include "platform/ui/Ui.h"

namespace dm {

void RegisterCoreKinds() {
    GameControls::NameRoles();
    RegisterKinds<UIState, AudioManager, Setting, HomeManager, MapMenu, LevelScripts, Helicopter,
                  UIInterfaceScript, PausePanel, GameOver, GamePanel, MissionContent, MisionSprite,
                  ShopSprite, KeyButton, VolumeSlider>();
}

}  // namespace dm
