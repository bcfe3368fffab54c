#pragma once
// The gameplay screens: HUD, pause panel and result panel. Dispatches the buttons below it by
// their object names, stops and restarts the game clock, runs the game-over routine and leads back
// to the front end.

#include <string_view>

#include "platform/scene/Object.h"

namespace dm {

class UIInterfaceScript : public Behaviour {
    DM_KIND(UIInterfaceScript)
public:
    static constexpr double kGameOverDelay = 1;  // seconds of game time

    Ref<SceneObject> gameOverPanel;
    Ref<SceneObject> pausePanel;
    Ref<SceneObject> gamePlayPanel;

    void StartGame();
    void OnButton(SceneObject* aButton);
    // "Pause", "Resume" or "Quit", exactly; any other name does nothing.
    void OnButton(std::string_view aButtonName);
    void PauseGame();
    void Resume();
    void QuitGame();
    // A fresh game-over routine; the caller starts it on this controller.
    Routine GameOver();
    void EndGame();

    static void Describe(auto& kind) {
        kind.Field("gameOverPanel", &UIInterfaceScript::gameOverPanel)
            .Field("pausePanel", &UIInterfaceScript::pausePanel)
            .Field("gamePlayPanel", &UIInterfaceScript::gamePlayPanel)
            .Op("StartGame", &UIInterfaceScript::StartGame)
            .Op("OnButton",
                static_cast<void (UIInterfaceScript::*)(std::string_view)>(&UIInterfaceScript::OnButton))
            .Op("PauseGame", &UIInterfaceScript::PauseGame)
            .Op("Resume", &UIInterfaceScript::Resume)
            .Op("QuitGame", &UIInterfaceScript::QuitGame)
            .Op("EndGame", &UIInterfaceScript::EndGame);
    }

    void Awake() override;
    void Update() override;

private:
    void BindButtons(SceneObject& o);
};

}  // namespace dm
