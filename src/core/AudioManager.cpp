/*
 * Plays the game's effects and music on fixed channels and applies the player's switches and
 * volumes to them. Effects go through Pick, where there is a list, and then PlayEffect, which
 * skips a missing clip or channel with a warning. Awake must record the scene's volumes before any
 * level is set, because later levels are multiplied by them. Switching sound off mutes the effect
 * channels at once, except that a click still sounding is muted later by Update or OnDisable.
 */
#include "core/AudioManager.h"

#include <algorithm>

#include "core/PrefKeys.h"
#include "platform/base/Log.h"
#include "platform/save/PrefStore.h"
#include "platform/scene/SingleInstance.h"
#include "platform/scene/World.h"

namespace dm {

// Null also when the registered instance belongs to a world other than the current one, so callers
// must test the result.
AudioManager* AudioManager::Instance() {
    AudioManager* a = instance.get();
    return a && &a->world() == World::Current() ? a : nullptr;
}

void AudioManager::Awake() {
    // "Home" entered again: the copy goes before it can play anything.
    if (!KeepFirstInstance(*this, instance)) return;
    // Recorded before ApplySavedSettings scales the channels; afterwards the scene's own volumes
    // would be lost.
    for (const Ref<AudioSource>& ch : EffectChannels())
        if (ch) baseVolumes_.emplace_back(ch, ch->volume());
    if (background) baseVolumes_.emplace_back(background, background->volume());
    ApplySavedSettings();
}

void AudioManager::ApplySavedSettings() {
    const PrefStore& prefs = world().prefs();
    // A stored 0 means on, for music and sound alike.
    SetMusicState(prefs.GetInt(PrefKeys::Music) == 0);
    SetSoundState(prefs.GetInt(PrefKeys::Sound) == 0);
    SetMusicVolume(LevelOf(prefs.GetInt(PrefKeys::MusicVolumeDown)));
    SetSoundVolume(LevelOf(prefs.GetInt(PrefKeys::SoundVolumeDown)));
}

// The save holds how far the volume is turned down: 0 gives 1.0, 30 gives 0.7, and 150 is clamped
// to 100 and gives 0.
float AudioManager::LevelOf(int volumeDown) {
    return 1.0f - static_cast<float>(std::clamp(volumeDown, 0, 100)) / 100.0f;
}

std::vector<Ref<AudioSource>> AudioManager::EffectChannels() const {
    return {characterAttack, playerGetHurt, zombieDead, zombieAttack,
            zombieRaise,     coinAdd,       explosion,  uiClick};
}

// Matches by identity. A channel that was not set during Awake has no record and counts as 1.
float AudioManager::BaseVolume(const AudioSource& channel) const {
    for (const auto& [ch, v] : baseVolumes_)
        if (ch.get() == &channel) return v;
    return 1.0f;
}

void AudioManager::SetMusicVolume(float level) {
    if (background) background->SetVolume(BaseVolume(*background) * std::clamp(level, 0.0f, 1.0f));
}

// Starts from the recorded volume, not the current one, so repeated calls do not compound: a
// channel of 0.8 at level 0.5 gets 0.4 however often this runs.
void AudioManager::SetSoundVolume(float level) {
    for (const Ref<AudioSource>& ch : EffectChannels())
        if (ch) ch->SetVolume(BaseVolume(*ch) * std::clamp(level, 0.0f, 1.0f));
}

void AudioManager::Update() {
    if (!clickMutePending_) return;
    // The mixer says when the click has been played out; the clock bounds the wait in case the
    // channel also holds a looping clip.
    const bool sounding = uiClick && uiClick->isPlaying();
    // A click due to end at 10.2 s is muted once it stops sounding, or at 10.45 s at the latest.
    // Unscaled time keeps this going while the game's time scale is 0.
    if (!sounding || world().time().unscaledTime >= clickEndsAt_ + kClickSlackSeconds) ApplyClickMute();
}

void AudioManager::OnDisable() {
    // No more ticks to wait for the click with.
    if (clickMutePending_) ApplyClickMute();
}

// The whole text is the key, so gunSounds[7] and gunSounds[8] each get their own warning.
void AudioManager::WarnOnce(const std::string& what) {
    if (warned_.insert(what).second) Log::Warning("AudioManager: " + what);
}

// The result points into the list, so use it before the list changes. It can point at an empty
// clip, which the caller still has to handle.
const AudioManager::Clip* AudioManager::Pick(const std::vector<Clip>& list, int index,
                                             std::string_view what) {
    if (index < 0 || static_cast<size_t>(index) >= list.size()) {
        WarnOnce(std::string(what) + "[" + std::to_string(index) + "] is not set");
        return nullptr;
    }
    return &list[static_cast<size_t>(index)];
}

void AudioManager::PlayEffect(const Ref<AudioSource>& channel, const Clip& clip, std::string_view what) {
    if (!clip) {
        WarnOnce(std::string(what) + " has no clip");
        return;
    }
    if (!channel) {
        WarnOnce(std::string(what) + " has no channel");
        return;
    }
    // Full scale here, because SetSoundVolume has already put the player's level into the
    // channel's volume.
    channel->PlayOneShot(clip.get(), 1.0f);
}

void AudioManager::PlayGunSound(int _index) {
    if (const Clip* c = Pick(gunSounds, _index, "gunSounds")) PlayEffect(characterAttack, *c, "gunSounds");
}

void AudioManager::BasketStick() {
    PlayEffect(characterAttack, meeled1Sound, "meeled1Sound");
}

void AudioManager::PlayAudioZombieRise() {
    PlayEffect(zombieRaise, zombieRaiseSound, "zombieRaiseSound");
}

void AudioManager::PlayZombieAttack() {
    // Drawn even when the list is short, so the shared sequence does not depend on scene data.
    const int r = world().random().Range(0, 3);
    if (const Clip* c = Pick(zombieAttackSound, r, "zombieAttackSound"))
        PlayEffect(zombieAttack, *c, "zombieAttackSound");
}

void AudioManager::PlayZombieDie() {
    PlayEffect(zombieDead, zombieDieSound, "zombieDieSound");
}

void AudioManager::PlayExplosionBomb() {
    PlayEffect(explosion, bombExplosion, "bombExplosion");
}

void AudioManager::PlayPlayerHurt(int _index) {
    if (const Clip* c = Pick(playerHurtSound, _index, "playerHurtSound"))
        PlayEffect(playerGetHurt, *c, "playerHurtSound");
}

void AudioManager::PlayPlayerDie(int _index) {
    if (const Clip* c = Pick(playerDieSound, _index, "playerDieSound"))
        PlayEffect(playerGetHurt, *c, "playerDieSound");
}

void AudioManager::AddCoin() {
    PlayEffect(coinAdd, coinAddSound, "coinAddSound");
}

void AudioManager::OutOfAmmo() {
    PlayEffect(characterAttack, outOfBullet, "outOfBullet");
}

// The end time lets SetSoundState recognise a click in progress, so a press must call this before
// it switches sound off. A 0.2 s click at 10.0 s ends at 10.2 s.
void AudioManager::PlayClick() {
    // Sound is going off: the press that switched it is the last click heard.
    if (clickMutePending_) return;
    PlayEffect(uiClick, click, "click");
    if (click && uiClick) clickEndsAt_ = world().time().unscaledTime + static_cast<double>(click->length());
}

void AudioManager::PlayMainMusic(int _index) {
    const Clip* c = Pick(mainMusic, _index, "mainMusic");
    if (!c || !*c) {
        // Keep whatever is playing rather than fall silent.
        if (c) WarnOnce("mainMusic[" + std::to_string(_index) + "] has no clip");
        return;
    }
    if (!background) {
        WarnOnce("mainMusic has no channel");
        return;
    }
    background->SetClip(c->get());
    background->Play();
}

void AudioManager::SetMusicState(bool _state) {
    if (background) background->SetMute(!_state);
}

// uiClick is left out of the list because its mute may have to wait. Waiting needs a click that is
// playing, is before its end time and has an enabled manager to receive Update; otherwise it is
// muted at once.
void AudioManager::SetSoundState(bool _state) {
    for (const Ref<AudioSource>* ch :
         {&characterAttack, &playerGetHurt, &zombieDead, &zombieAttack, &zombieRaise, &coinAdd, &explosion})
        if (*ch) (*ch)->SetMute(!_state);
    // Sound back on also cancels a waiting mute, which Update would otherwise still apply.
    if (_state) {
        clickMutePending_ = false;
        if (uiClick) uiClick->SetMute(false);
        return;
    }
    if (!uiClick || uiClick->mute()) return;
    // The mixer would silence the click of the very press that turns sound off; let it finish.
    if (uiClick->isPlaying() && world().time().unscaledTime < clickEndsAt_ && isActiveAndEnabled())
        clickMutePending_ = true;
    else
        ApplyClickMute();
}

void AudioManager::ApplyClickMute() {
    clickMutePending_ = false;
    if (uiClick) uiClick->SetMute(true);
}

}  // namespace dm
