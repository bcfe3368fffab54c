#pragma once
// The settings panel of the front end: the "Music" and "Sound" switches, shown, toggled and saved.
// Both are kept as off-flags: 0 (a fresh install) is on, 1 is off.

#include <vector>

#include "platform/scene/Handle.h"
#include "platform/scene/Object.h"

namespace dm {

class Image;
class Text;
class VolumeSlider;
struct Sprite;

class Setting : public Behaviour {
    DM_KIND(Setting)
public:
    const Sprite* _onState = nullptr;
    const Sprite* _offState = nullptr;
    Ref<Image> musicIcon;
    Ref<Image> soundIcon;
    // Index 0 belongs to the music switch, 1 to the sound switch.
    std::vector<Ref<SceneObject>> _onText;
    std::vector<Ref<SceneObject>> _offText;
    Ref<VolumeSlider> musicSlider;
    Ref<VolumeSlider> soundSlider;
    Ref<Text> folders;  // where the save and the screenshots are kept

    // Shows the stored switches and applies them to the audio manager.
    void LoadInfo();
    void ToggleMusic();
    void ToggleSound();
    void QuitSetting();
    // Sets, saves and applies the volume of switch `which` (0 music, 1 sound), 0 to 1.
    void SetVolume(int which, float level);

    static void Describe(auto& kind) {
        kind.Field("_onState", &Setting::_onState)
            .Field("_offState", &Setting::_offState)
            .Field("musicIcon", &Setting::musicIcon)
            .Field("soundIcon", &Setting::soundIcon)
            .Field("_onText", &Setting::_onText)
            .Field("_offText", &Setting::_offText)
            .Field("musicSlider", &Setting::musicSlider)
            .Field("soundSlider", &Setting::soundSlider)
            .Field("folders", &Setting::folders)
            .Op("LoadInfo", &Setting::LoadInfo)
            .Op("ToggleMusic", &Setting::ToggleMusic)
            .Op("ToggleSound", &Setting::ToggleSound)
            .Op("QuitSetting", &Setting::QuitSetting);
    }

private:
    // Draws switch `which` (0 music, 1 sound) as on or off and applies it.
    void Show(int which, bool on);
};

}  // namespace dm
