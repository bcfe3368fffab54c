#include "core/Setting.h"

#include "core/AudioManager.h"
#include "core/PrefKeys.h"
#include "platform/save/PrefStore.h"
#include "platform/scene/World.h"
#include "platform/ui/Ui.h"

namespace dm {

namespace {

void SetShown(const std::vector<Ref<SceneObject>>& list, int which, bool shown) {
    if (which < static_cast<int>(list.size()))
        if (SceneObject* o = list[static_cast<size_t>(which)].get()) o->SetActive(shown);
}

void PlayClick() {
    if (AudioManager* a = AudioManager::Instance()) a->PlayClick();
}

}  // namespace

void Setting::Show(int which, bool on) {
    const Ref<Image>& icon = which == 0 ? musicIcon : soundIcon;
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
}

void Setting::ToggleMusic() {
    PlayClick();
    PrefStore& prefs = world().prefs();
    const bool turnOn = prefs.GetInt(PrefKeys::Music) != 0;
    Show(0, turnOn);
    prefs.SetInt(PrefKeys::Music, turnOn ? 0 : 1);
}

void Setting::ToggleSound() {
    // The click goes first, on uiClick, so the press that mutes effects is still heard.
    PlayClick();
    PrefStore& prefs = world().prefs();
    const bool turnOn = prefs.GetInt(PrefKeys::Sound) != 0;
    Show(1, turnOn);
    prefs.SetInt(PrefKeys::Sound, turnOn ? 0 : 1);
}

void Setting::QuitSetting() {
    PlayClick();
    object().SetActive(false);
}

}  // namespace dm
