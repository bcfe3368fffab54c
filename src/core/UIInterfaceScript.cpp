#include "core/UIInterfaceScript.h"

#include <vector>

#include "core/MissionManager.h"
#include "core/Scripts.h"
#include "platform/scene/World.h"
#include "platform/ui/Ui.h"
#include "social/AdsControl.h"

namespace dm {

void UIInterfaceScript::Awake() {
    Scripts::interfaceScript = this;
}

void UIInterfaceScript::Update() {
    // Buttons shown since the last tick get their binding now; the owner tag keeps it to one each
    // and leaves the bindings of the scene data alone.
    std::vector<Button*> buttons;
    object().GetComponentsInChildren(buttons);
    Ref<UIInterfaceScript> self = this;
    for (Button* b : buttons) {
        b->onClick.RemoveOwnedBy(this);
        Ref<SceneObject> target = &b->object();
        b->onClick.Add(
            [self, target] {
                if (UIInterfaceScript* ui = self.get())
                    if (SceneObject* o = target.get()) ui->OnButton(o);
            },
            this);
    }
}

void UIInterfaceScript::StartGame() {
    if (SceneObject* p = gamePlayPanel.get()) p->SetActive(true);
}

void UIInterfaceScript::OnButton(SceneObject* aButton) {
    if (aButton) OnButton(std::string_view(aButton->name));
}

void UIInterfaceScript::OnButton(std::string_view aButtonName) {
    if (aButtonName == "Pause")
        PauseGame();
    else if (aButtonName == "Resume")
        Resume();
    else if (aButtonName == "Quit")
        QuitGame();
}

void UIInterfaceScript::PauseGame() {
    if (AdsControl* ads = AdsControl::Instance()) ads->showAds();
    if (SceneObject* p = pausePanel.get()) p->SetActive(true);
    world().time().timeScale = 0;
}

void UIInterfaceScript::Resume() {
    if (SceneObject* p = pausePanel.get()) p->SetActive(false);
    world().time().timeScale = 1;
}

void UIInterfaceScript::QuitGame() {
    world().time().timeScale = 1;
    world().LoadScene("Home");
}

Routine UIInterfaceScript::GameOver() {
    // The first step runs as the routine starts: a game over before the pick-up is a loss, and a
    // clock or a target reached in the second that follows must not turn it into a win.
    if (!MissionManager::missionData.completed) MissionManager::missionLost = true;
    co_await WaitSeconds(kGameOverDelay);
    if (SceneObject* p = gameOverPanel.get()) p->SetActive(true);
    world().time().timeScale = 0;
}

void UIInterfaceScript::EndGame() {
    StartRoutine(GameOver());
}

}  // namespace dm
