#pragma once

namespace dm {
// The kinds of the player as content files name them.
void RegisterPlayerKinds();
}  // namespace dm
