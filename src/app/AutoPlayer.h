#pragma once
// The built-in player. It looks at the screen as a person would (where the controls are, where the
// hero, the zombies, the boxes and the coins stand) and acts only through fingers on the same
// controls a person touches: the map's markers and play button, the joystick, the shoot and melee
// buttons, the HUD's item buttons, the advert's close button and the result panel's quit.

#include <optional>
#include <string>
#include <vector>

#include "platform/base/Math.h"
#include "platform/scene/World.h"

namespace dm {

class Input;

class AutoPlayer final : public WorldService, public FrameHook {
public:
    struct Outcome {
        int mission = 0;
        bool completed = false;
        double seconds = 0;  // game time from the mission's start to its result panel
        int kills = 0, coins = 0, cash = 0;
    };

    explicit AutoPlayer(World& w);
    ~AutoPlayer() override;
    AutoPlayer(const AutoPlayer&) = delete;
    AutoPlayer& operator=(const AutoPlayer&) = delete;

    // The missions to play, in order; each is started from the map unless the run is already in it.
    // Without any, every mission the map offers is played in turn.
    void Play(std::vector<int> missions) {
        playingAll_ = missions.empty();
        queue_ = std::move(missions);
    }
    const std::vector<Outcome>& outcomes() const { return outcomes_; }
    // Back on the map with nothing more to play.
    bool finished() const { return finished_; }

    void RunPhase(FramePhase phase) override;

private:
    struct Press {
        int finger;
        uint64_t liftAt;
    };
    void InHome();
    void InMission();
    void Fight();
    void ReleaseControls();
    // A finger on the centre of a control, lifted in the next frame; false when it is not shown.
    bool Tap(SceneObject* control);
    bool Tap(const std::string& path) { return Tap(Shown(path)); }
    SceneObject* Shown(const std::string& path) const;
    bool Busy() const;
    bool AdvertShown();

    World& world_;
    Input& input_;
    std::vector<int> queue_;
    bool playingAll_ = false;
    int current_ = 0;  // the mission being played, 0 between missions
    double startedAt_ = 0;
    bool recorded_ = false;
    bool finished_ = false;
    uint64_t nextActionFrame_ = 0;
    std::vector<Press> presses_;
    std::vector<Outcome> outcomes_;
};

}  // namespace dm
