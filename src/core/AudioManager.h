#pragma once
// The persistent sound hub: only the members the gameplay screens reach are here (gameplay music and
// the helicopter sound object); the sound hub's own file pair replaces this declaration.

#include <memory>
#include <vector>

#include "platform/Audio.h"
#include "platform/Object.h"
#include "platform/World.h"

namespace dm {

class AudioManager : public Behaviour {
    DM_KIND(AudioManager)
public:
    // The registered instance of the current world; it is never made on demand.
    static AudioManager* Instance() {
        AudioManager* a = instance.get();
        return a && &a->world() == World::Current() ? a : nullptr;
    }

    std::vector<std::shared_ptr<const AudioClip>> mainMusic;  // 0 front end, 1 gameplay
    Ref<AudioSource> background;
    Ref<SceneObject> hellicopter;

    void PlayMainMusic(int _index) {
        AudioSource* channel = background.get();
        if (!channel || _index < 0 || static_cast<size_t>(_index) >= mainMusic.size()) return;
        channel->SetClip(mainMusic[static_cast<size_t>(_index)].get());
        channel->Play();
    }

    void Awake() override {
        AudioManager* first = instance.get();
        if (first && first != this && &first->world() == &world()) {
            world().Destroy(&object());
            return;
        }
        instance = this;
        world().DontDestroyOnLoad(&object());
    }

private:
    static inline Ref<AudioManager> instance;
};

}  // namespace dm
