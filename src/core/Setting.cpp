/*
 * Keeps the switches and sliders of one panel in step with the saved preferences and the audio
 * manager. LoadInfo reads the preferences and passes the switch states through Show, which draws a
 * switch and applies it to the audio manager in one go, while the sliders are only drawn. The
 * toggles derive the new state from the stored flag rather than from the picture, and SetVolume
 * saves, applies and draws a level. Panel parts that are not set are skipped.
 */
#include "core/Setting.h"

#include <algorithm>
#include <cmath>
#include "core/AudioManager.h"

#include "core/GameFolders.h"
#include "core/PrefKeys.h"
#include "core/VolumeSlider.h"
#include "platform/save/PrefStore.h"
#include "platform/scene/World.h"
#include "platform/ui/Ui.h"

namespace dm {

namespace {

void SetShown(const std::vector<Ref<SceneObject>>& list, int which, bool shown) {
    if (which < static_cast<int>(list.size()))
        if (SceneObject* o = list[static_cast<size_t>(which)].get()) o->SetActive(shown);
}

}  // namespace

void Setting::Show(int which, bool on) {
    const Ref<Image>& icon = which == 0 ? musicIcon : soundIcon;
    // Any list entry, icon or audio manager that is absent is passed over, so the rest of the
    // switch still updates.
    if (icon) icon->sprite = on ? _onState : _offState;
    SetShown(_onText, which, on);
    SetShown(_offText, which, !on);
    if (AudioManager* a = AudioManager::Instance()) {
        if (which == 0)
            a->SetMusicState(on);
        else
            a->SetSoundState(on);
    }
}

void Setting::LoadInfo() {
    PrefStore& prefs = world().prefs();
    Show(0, prefs.GetInt(PrefKeys::Music) == 0);
    Show(1, prefs.GetInt(PrefKeys::Sound) == 0);
    if (musicSlider) musicSlider->Show(AudioManager::LevelOf(prefs.GetInt(PrefKeys::MusicVolumeDown)));
    if (soundSlider) soundSlider->Show(AudioManager::LevelOf(prefs.GetInt(PrefKeys::SoundVolumeDown)));
    if (Text* t = folders.get()) {
        const GameFolders& f = world().Service<GameFolders>();
        t->text =
            "Saved game: " + (f.savePath.empty() ? std::string("in memory only, not kept") : f.savePath);
        if (!f.screenshotDir.empty()) t->text += "\nScreenshots (F12): " + f.screenshotDir;
    }
}

void Setting::SetVolume(int which, float level) {
    level = std::clamp(level, 0.0f, 1.0f);
    // Stored as the distance below full volume, so a level of 0.35 is saved as 65 and full volume
    // as 0, the value that also stands for on in the switch flags.
    const int down = 100 - static_cast<int>(std::lround(level * 100));
    world().prefs().SetInt(which == 0 ? PrefKeys::MusicVolumeDown : PrefKeys::SoundVolumeDown, down);
    if (AudioManager* a = AudioManager::Instance()) {
        if (which == 0)
            a->SetMusicVolume(level);
        else
            a->SetSoundVolume(level);
    }
    // VolumeSlider::Show only draws, so this does not lead back into SetVolume.
    if (VolumeSlider* s = (which == 0 ? musicSlider : soundSlider).get()) s->Show(level);
}

void Setting::ToggleMusic() {
    PlayUiClick();
    PrefStore& prefs = world().prefs();
    // Any nonzero flag counts as off, so a stored 1 turns the music on and writes 0.
    const bool turnOn = prefs.GetInt(PrefKeys::Music) != 0;
    Show(0, turnOn);
    prefs.SetInt(PrefKeys::Music, turnOn ? 0 : 1);
}

void Setting::ToggleSound() {
    PrefStore& prefs = world().prefs();
    const bool turnOn = prefs.GetInt(PrefKeys::Sound) != 0;
    // Turning off, the click goes first so the press that mutes effects is still heard; turning on,
    // sound comes back first so that this press is heard too, even right after turning it off.
    if (!turnOn) PlayUiClick();
    Show(1, turnOn);
    if (turnOn) PlayUiClick();
    prefs.SetInt(PrefKeys::Sound, turnOn ? 0 : 1);
}

void Setting::QuitSetting() {
    PlayUiClick();
    object().SetActive(false);
}

}  // namespace dm
