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
    // 0 silent to 1 full, times each channel's own volume from the scene.
    void SetMusicVolume(float level);
    void SetSoundVolume(float level);
    // The switches and volumes kept in the save, as the game starts.
    void ApplySavedSettings();
    // The level a "...VolumeDown" key stands for.
    static float LevelOf(int volumeDown);

    // SetMusicState and SetSoundState take a switch, which controls cannot pass; Setting calls them.
    static void Describe(auto& kind) {
        using A = AudioManager;
        kind.Field("gunSounds", &A::gunSounds)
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

    std::vector<Ref<AudioSource>> EffectChannels() const;
    float BaseVolume(const AudioSource& channel) const;

    static inline Ref<AudioManager> instance;
    std::vector<std::pair<Ref<AudioSource>, float>> baseVolumes_;  // as the scene set them
    std::set<std::string> warned_;
    bool clickMutePending_ = false;
    double clickEndsAt_ = 0;  // unscaled clock
};

// The click of a menu button, through the game's sound manager when there is one.
inline void PlayUiClick() {
    if (AudioManager* a = AudioManager::Instance()) a->PlayClick();
}

}  // namespace dm
