#pragma once

namespace dm {
// The kinds of the enemies, obstacles and pickups as content files name them.
void RegisterEnemyKinds();
}  // namespace dm
