#pragma once

namespace dm {
// Registers every component kind and asset kind of the engine and the game with the content loader.
void RegisterGameKinds();
}  // namespace dm
