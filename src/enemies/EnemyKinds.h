#pragma once

namespace dm {
// The kinds of the enemies and pickups as content files name them, and the zombies' state hooks.
void RegisterEnemyKinds();
}  // namespace dm
