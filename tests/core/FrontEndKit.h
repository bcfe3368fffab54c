/*
 * Builds an audio manager in a test's world and reads back what its channels recorded.
 * MakeAudioManager creates one child object per channel name, ties its source to the matching
 * field and fills the clip fields with short synthetic clips, so no sound file is needed. EventsOn
 * filters the world's audio events by those same channel names.
 */
#pragma once
// Small front-end worlds built in code: an audio manager with its nine channels and every clip.

#include <memory>
#include <string>
#include <vector>

#include "core/AudioManager.h"
#include "platform/audio/Audio.h"
#include "platform/scene/World.h"

namespace dm::testkit {

inline std::shared_ptr<const AudioClip> MakeClip(std::string name, double seconds = 0.05) {
    auto c = std::make_shared<AudioClip>();
    c->name = std::move(name);
    // The number of samples is cut to a whole number. Each sample is 0.25, so the clip is not
    // silent.
    c->samples.assign(static_cast<size_t>(seconds * kAudioSampleRate), 0.25f);
    return c;
}

inline const std::vector<std::string>& ChannelNames() {
    static const std::vector<std::string> names{"background", "characterAttack", "playerGetHurt",
                                                "zombieDead", "zombieAttack",    "zombieRaise",
                                                "coinAdd",    "explosion",       "uiClick"};
    return names;
}

// Each channel is a child named after its field; clips are named as the game's sound files.
inline AudioManager* MakeAudioManager(World& w, std::string name = "AudioManager") {
    // The batch lives until the return, so the whole build, channels and clips included, takes
    // place inside it.
    World::Batch batch(w);
    SceneObject* root = w.CreateObject(std::move(name));
    auto* a = root->AddComponent<AudioManager>();
    // Same order as ChannelNames(), because the loop below pairs the two by index and takes its
    // bound from the names. A new channel goes at the same place in both; a name without a field
    // would read past this array.
    Ref<AudioSource>* fields[] = {&a->background, &a->characterAttack, &a->playerGetHurt,
                                  &a->zombieDead, &a->zombieAttack,    &a->zombieRaise,
                                  &a->coinAdd,    &a->explosion,       &a->uiClick};
    for (size_t i = 0; i < ChannelNames().size(); ++i)
        *fields[i] = w.CreateObject(ChannelNames()[i], root)->AddComponent<AudioSource>();
    a->background->SetLoop(true);
    for (const char* g : {"gun_pistol", "gun_mp5", "gun_m3", "gun_ak", "gun_awp", "gun_fire", "gun_rocket"})
        a->gunSounds.push_back(MakeClip(g));
    a->meeled1Sound = MakeClip("melee_swing");
    a->playerHurtSound = {MakeClip("hero_hurt_0"), MakeClip("hero_hurt_1")};
    a->playerDieSound = {MakeClip("hero_die_0"), MakeClip("hero_die_1")};
    a->zombieAttackSound = {MakeClip("zombie_attack_0"), MakeClip("zombie_attack_1"),
                            MakeClip("zombie_attack_2")};
    a->zombieRaiseSound = MakeClip("zombie_rise");
    a->zombieDieSound = MakeClip("zombie_die");
    a->bombExplosion = MakeClip("explosion");
    a->coinAddSound = MakeClip("coin");
    a->outOfBullet = MakeClip("empty_click");
    a->click = MakeClip("ui_click", 0.1);  // six frames
    a->mainMusic = {MakeClip("music_home", 2), MakeClip("music_gameplay", 2)};
    return a;
}

// What was recorded on the channel of that name, oldest first.
inline std::vector<AudioEvent> EventsOn(World& w, const std::string& channel) {
    std::vector<AudioEvent> out;
    for (const AudioEvent& e : w.Service<AudioService>().events())
        if (e.channelName == channel) out.push_back(e);
    return out;
}

}  // namespace dm::testkit
