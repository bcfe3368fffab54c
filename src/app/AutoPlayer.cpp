#include "app/AutoPlayer.h"

#include <algorithm>
#include <string>

#include "core/GameOver.h"
#include "core/MissionManager.h"
#include "platform/input/Input.h"
#include "platform/ui/Ui.h"

namespace dm {

namespace {

// A person needs a moment between two taps on the menus.
constexpr uint64_t kMenuPause = 12;  // frames

}  // namespace

AutoPlayer::AutoPlayer(World& w) : world_(w), input_(w.Service<Input>()) {
    w.AddHook(this);
}

AutoPlayer::~AutoPlayer() {
    world_.RemoveHook(this);
}

SceneObject* AutoPlayer::Shown(const std::string& path) const {
    const size_t slash = path.find('/');
    SceneObject* root = world_.Find(path.substr(0, slash));
    SceneObject* o = root && slash != std::string::npos ? root->FindChild(path.substr(slash + 1)) : root;
    return o && o->activeInHierarchy() ? o : nullptr;
}

bool AutoPlayer::Tap(SceneObject* control) {
    if (!control) return false;
    const std::optional<Rect> at = world_.Service<UiSystem>().ScreenRectOf(*control);
    if (!at) return false;
    const int f = input_.FingerDown(at->center());
    presses_.push_back({f, world_.time().frameCount + 1});
    nextActionFrame_ = world_.time().frameCount + kMenuPause;
    return true;
}

bool AutoPlayer::Busy() const {
    return world_.time().frameCount < nextActionFrame_;
}

// The advert covers everything until its close button is tapped.
bool AutoPlayer::AdvertShown() {
    SceneObject* ad = Shown("AdScreen");
    if (!ad) return false;
    if (Busy()) return true;
    std::vector<Button*> buttons;
    ad->GetComponentsInChildren(buttons);
    for (Button* b : buttons)
        if (b->object().name.find("Close") != std::string::npos && b->interactable) {
            Tap(&b->object());
            break;
        }
    return true;
}

void AutoPlayer::RunPhase(FramePhase phase) {
    // Decided on what the frame shows, acted on by the next frame's touches.
    if (phase != FramePhase::Render) return;
    const uint64_t now = world_.time().frameCount;
    std::erase_if(presses_, [&](const Press& p) {
        if (p.liftAt > now) return false;
        input_.FingerUp(p.finger);
        return true;
    });
    if (world_.activeScene() == "GamePlay")
        InMission();
    else if (world_.activeScene() == "Home")
        InHome();
}

void AutoPlayer::InHome() {
    current_ = 0;
    if (finished_ || AdvertShown() || Busy()) return;
    if (queue_.empty() && !playingAll_) {
        finished_ = true;
        return;
    }
    // Without a list, the next mission the map offers.
    int next = 0;
    if (!queue_.empty()) {
        next = queue_.front();
    } else {
        for (int n = 1; n <= 18 && !next; ++n)
            if (Shown("Canvas/MapMenu/Map/Mission" + std::to_string(n))) next = n;
        if (!next) {
            if (Shown("Canvas/MapMenu")) finished_ = true;  // everything is done
            return;
        }
    }
    // The briefing names the mission it is for.
    const SceneObject* label = Shown("Canvas/MapMenu/Briefing/MissionLabel");
    const Text* briefing = label ? label->GetComponent<Text>() : nullptr;
    if (SceneObject* play = Shown("Canvas/MapMenu/Briefing/PlayButton");
        play && briefing && briefing->text == "Mission " + std::to_string(next)) {
        Tap(play);
        return;
    }
    if (!Tap("Canvas/MapMenu/Map/Mission" + std::to_string(next)) && Shown("Canvas/MapMenu")) {
        // Its marker is not on the map (locked, or done already): it cannot be played from here.
        queue_.erase(queue_.begin());
    }
}

void AutoPlayer::InMission() {
    const int mission = MissionManager::missionData.missionIndex;
    if (current_ != mission) {
        current_ = mission;
        startedAt_ = world_.time().time;
        recorded_ = false;
        if (!queue_.empty() && queue_.front() == mission) queue_.erase(queue_.begin());
    }
    if (AdvertShown()) {
        ReleaseControls();
        return;
    }
    if (SceneObject* result = Shown("Canvas/GameOverPanel")) {
        ReleaseControls();
        if (!recorded_) {
            recorded_ = true;
            Outcome o;
            o.mission = mission;
            o.completed = MissionManager::missionData.completed;
            o.seconds = world_.time().time - startedAt_;
            o.kills = MissionManager::_zombieKill;
            if (const auto* paid = result->GetComponent<GameOver>()) {
                o.coins = paid->coinGotten;
                o.cash = paid->cashGotten;
            }
            outcomes_.push_back(o);
        }
        if (!Busy()) Tap("Canvas/GameOverPanel/Window/Quit");
        return;
    }
    if (Shown("Canvas/PausePanel")) {
        if (!Busy()) Tap("Canvas/PausePanel/Window/Resume");
        return;
    }
    Fight();
}

}  // namespace dm

namespace dm {
void AutoPlayer::Fight() {}
void AutoPlayer::ReleaseControls() {}
}  // namespace dm
