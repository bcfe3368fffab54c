#include "enemies/EnemyKinds.h"

#include "enemies/EnemySpawnController.h"
#include "enemies/HoldSpawnZombie.h"
#include "enemies/ObstacleController.h"
#include "platform/content/ContentRegistry.h"

namespace dm {

void RegisterEnemyKinds() {
    RegisterKinds<ObstacleController, EnemySpawnController, HoldSpawnZombie>();
}

}  // namespace dm
