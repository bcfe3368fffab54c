#pragma once
// The front end's start: the front-end music, the first-run gift, and the menus, after a
// five-second loading bar on the first visit of the run and at once on the way back from a mission.

#include "platform/scene/Handle.h"
#include "platform/scene/Object.h"
#include "platform/scene/Routine.h"

namespace dm {

class Image;

class HomeManager : public Behaviour {
    DM_KIND(HomeManager)
public:
    static constexpr float kLoadSeconds = 5;
    static constexpr int kLoadSteps = 50;
    static constexpr int kFrameRate = 60;
    static constexpr double kNoticeSeconds = 8;  // long enough to read a file name

    Ref<SceneObject> loadingBar;
    Ref<Image> fullBar;  // its fill shows the progress
    Ref<SceneObject> topMenu;
    Ref<SceneObject> mapMenu;

    void Start() override;

    void OpenMenu();
    void ActiveMenu();
    // Gun 0 and hero 0, owned and equipped; given once per install.
    void LoadShopStart();
    // Fills the bar in kLoadSteps even steps over _timer seconds of game time, then shows the menus.
    Routine LoadMenu(float _timer);

    // LoadMenu is a routine the manager starts itself; it is not bound.
    static void Describe(auto& kind) {
        kind.Field("loadingBar", &HomeManager::loadingBar)
            .Field("fullBar", &HomeManager::fullBar)
            .Field("topMenu", &HomeManager::topMenu)
            .Field("mapMenu", &HomeManager::mapMenu)
            .Op("OpenMenu", &HomeManager::OpenMenu)
            .Op("ActiveMenu", &HomeManager::ActiveMenu);
    }
};

}  // namespace dm
