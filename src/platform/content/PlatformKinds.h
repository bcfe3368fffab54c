#pragma once
// The engine's component kinds and asset kinds as content files name them. Called once at start-up,
// before content is loaded (an explicit call, since a static library drops unreferenced registrars).

namespace dm {
void RegisterPlatformKinds();
}  // namespace dm
