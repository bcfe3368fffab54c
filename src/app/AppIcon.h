#pragma once
// The application's icon, drawn as pixel art with the rest of the game (sprite "app_icon").

#include <string>

#include "platform/render/Bitmap.h"

namespace dm {

// The icon blown up by a whole factor, pixels kept square; empty when the sprite is not loaded.
Bitmap AppIconPicture(int scale);
// Writes it as a PNG (for desktops and installers); false with a message on stderr.
bool WriteAppIcon(const std::string& contentDir, const std::string& path, int scale);

}  // namespace dm
