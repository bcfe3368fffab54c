#pragma once
// The built-in player. It looks at the screen as a person would (where the controls are, where the
// hero, the zombies, the boxes and the coins stand) and acts only through fingers on the same
// controls a person touches: the map's markers and play button, the joystick, the shoot and melee
// buttons, the HUD's item buttons, the advert's close button and the result panel's quit.

#include <optional>
#include <string>
#include <vector>

#include "app/AutoPilot.h"
#include "platform/base/Math.h"
#include "platform/scene/World.h"
#include "platform/ui/Ui.h"

namespace dm {

class Collider2D;
class GamePanel;
class Input;
class Tommy;

class AutoPlayer final : public WorldService, public FrameHook {
public:
    struct Outcome {
        int mission = 0;
        bool completed = false;
        double seconds = 0;  // game time from the mission's start to its result panel
        int kills = 0, coins = 0, cash = 0;
        int health = 0;   // the hero's, when the result panel came
        std::string gun;  // the gun carried beside the blade, empty for none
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
    // Between missions of a campaign: buys better guns and a few items with the coins earned, as a
    // player would, through the shop's buttons. False once there is nothing more to do there.
    bool Shop();
    SceneObject* ShownUnder(SceneObject* root, const std::string& name) const;
    int ReadNumber(SceneObject* label) const;
    void InMission();
    void Fight();
    autoplay::View Look(const Tommy& hero) const;
    SceneObject* Control(ControlRole role) const;
    // Fingers on the fight's controls, held from frame to frame.
    void Steer(int x, int y);
    void Shoot(bool want, bool hold, float fireRate);
    void Strike(float bladeRate);
    void UseItems(autoplay::ItemAction action);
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
    bool shopped_ = false;  // for the mission about to be chosen
    int shopStage_ = 0;     // guns, then items, then done
    uint64_t nextActionFrame_ = 0;
    std::vector<Press> presses_;
    int stickFinger_ = -1, shootFinger_ = -1, meleeFinger_ = -1;
    double lastShot_ = -1, lastStrike_ = -1;
    autoplay::Memory memory_;
    // Found once per mission.
    Ref<GamePanel> hud_;
    Ref<Collider2D> streetTop_, streetBottom_;
    mutable std::vector<SceneObject*> fences_;
    std::string gun_;  // seen in the hero's hand this mission
    std::vector<Outcome> outcomes_;
};

}  // namespace dm
