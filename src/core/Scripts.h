#pragma once
// The registry through which gameplay objects find the hero, the gameplay screens and the level
// bootstrap. The slots only point at objects the gameplay scene owns; each new gameplay scene
// overwrites them, and they read as none once their object is gone.

#include "platform/scene/Handle.h"

namespace dm {

class AudioManager;
class UIInterfaceScript;
class LevelScripts;
class Tommy;

class Scripts {
public:
    Scripts() = delete;

    static inline Ref<AudioManager> audioManager;  // nobody writes or reads it; audio has its own accessor
    static inline Ref<UIInterfaceScript> interfaceScript;
    static inline Ref<LevelScripts> levelScript;
    static inline Ref<Tommy> _tommy;
};

}  // namespace dm
