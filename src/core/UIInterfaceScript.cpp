#include "core/UIInterfaceScript.h"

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
    BindButtons(object());
}

void UIInterfaceScript::BindButtons(SceneObject& o) {
    // Buttons shown since the last tick get their binding now; the owner tag keeps it to one each
    // and leaves the bindings of the scene data alone. Walked in place, with nothing gathered, since
    // this runs every frame.
    for (auto& c : o.components()) {
        // Button is a final kind: its name tells it apart, without a cast's walk of the class tree.
        if (c->KindName() != Button::kKindName) continue;
        auto* b = static_cast<Button*>(c.get());
        if (!b->onClick.HasOwned(this)) {
            Ref<UIInterfaceScript> self = this;
            Ref<SceneObject> target = &o;
            b->onClick.Add(
                [self, target] {
                    if (UIInterfaceScript* ui = self.get())
                        if (SceneObject* t = target.get()) ui->OnButton(t);
                },
                this);
        }
    }
    for (SceneObject* ch : o.children())
        if (ch->activeSelf()) BindButtons(*ch);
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
