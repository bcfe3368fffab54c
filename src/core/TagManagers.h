#pragma once
// The tag and layer names shared with the scene data, matched by exact, case-sensitive text.

#include <string>

namespace dm {

struct TagManagers {
    static const std::string PlayerTag;
    static const std::string EnemyTag;
    static const std::string WallTag;
    static const std::string ObstacleTag;
    static const std::string PlatformTag;
    static const std::string GroundTag;
    static const std::string DefenceFenceTag;
};

struct LayerManagers {
    static const std::string GroundLayer;
    static const std::string ItemPlayer;
};

}  // namespace dm
