#pragma once

namespace dm {
// The front end's kinds (audio, settings, home, mission map) as content files name them.
void RegisterFrontEndKinds();
}  // namespace dm
