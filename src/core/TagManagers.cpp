/*
 * Defines the shared tag and layer strings. They are built at program start, so static
 * initialisers in other source files must not rely on them.
 */
#include "core/TagManagers.h"

namespace dm {

const std::string TagManagers::PlayerTag = "Player";
const std::string TagManagers::EnemyTag = "Enemy";
const std::string TagManagers::WallTag = "Wall";
const std::string TagManagers::ObstacleTag = "Obstacle";
const std::string TagManagers::PlatformTag = "Platform";
const std::string TagManagers::GroundTag = "Ground";
const std::string TagManagers::DefenceFenceTag = "DefenceFence";

const std::string LayerManagers::GroundLayer = "Ground";
const std::string LayerManagers::ItemPlayer = "Item";

}  // namespace dm
