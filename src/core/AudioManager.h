#pragma once
// The one sound hub of the game. Every effect and both music tracks go through its named
// operations, each bound to one channel, so that the settings can silence music and effects apart.
// Stands in "Home", survives scene loads, and removes any later copy of itself before it plays.

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/scene/Handle.h"
#include "platform/scene/Object.h"

namespace dm {

class AudioManager : public Behaviour {
    DM_KIND(AudioManager)
public:
    using Clip = std::shared_ptr<const AudioClip>;

    // The registered instance; none before "Home" has created it.
    static AudioManager* Instance();

    // Clips.
    std::vector<Clip> gunSounds;          // by gun: PISTOL 0, MP5 1, M3 2, AK 3, AWP 4, FIRE 5, ROCKET 6
    Clip meeled1Sound;                    // melee strike
    std::vector<Clip> playerHurtSound;    // 1 for a female hero, 0 for the others
    std::vector<Clip> playerDieSound;     // likewise
    std::vector<Clip> zombieAttackSound;  // 0 to 2, one picked at random
    Clip zombieRaiseSound;
    Clip zombieDieSound;
    Clip bombExplosion;
    Clip coinAddSound;
    Clip outOfBullet;
    Clip click;
    std::vector<Clip> mainMusic;  // 0 front end, 1 gameplay

    // Channels.
    Ref<AudioSource> background;
    Ref<AudioSource> characterAttack;
    Ref<AudioSource> playerGetHurt;
    Ref<AudioSource> zombieDead;
    Ref<AudioSource> zombieAttack;
    Ref<AudioSource> zombieRaise;
    Ref<AudioSource> coinAdd;
    Ref<AudioSource> explosion;
    Ref<AudioSource> uiClick;

    // Switched off by the pause and result panels.
    Ref<SceneObject> hellicopter;

    void PlayGunSound(int _index);
    void BasketStick();
    void PlayAudioZombieRise();
    void PlayZombieAttack();
    void PlayZombieDie();
    void PlayExplosionBomb();
    void PlayPlayerHurt(int _index);
    void PlayPlayerDie(int _index);
    void AddCoin();
    void OutOfAmmo();
    void PlayClick();
    void PlayMainMusic(int _index);
    void SetMusicState(bool _state);
    void SetSoundState(bool _state);

    // Switching sound off while a click is still sounding lets that click finish first.
    bool clickMutePending() const { return clickMutePending_; }

    void Awake() override;
    void Update() override;
    void OnDisable() override;

private:
    // Plays clip once at full volume on channel; a missing clip or channel is skipped with one warning.
    void PlayEffect(const Ref<AudioSource>& channel, const Clip& clip, std::string_view what);
    const Clip* Pick(const std::vector<Clip>& list, int index, std::string_view what);
    void WarnOnce(const std::string& what);
    void ApplyClickMute();

    static constexpr double kClickSlackSeconds = 0.25;  // the sound card's buffer, and then some

    static inline Ref<AudioManager> instance;
    std::set<std::string> warned_;
    bool clickMutePending_ = false;
    double clickEndsAt_ = 0;  // unscaled clock
};

}  // namespace dm
