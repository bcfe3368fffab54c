/*
 * Loads the content, enlarges the "app_icon" sprite and saves it as a PNG. The picture comes from
 * the loaded sprites, so the libraries must be loaded first.
 */
#include "app/AppIcon.h"

#include <cstdio>

#include "app/GameKinds.h"
#include "platform/content/ContentLibraries.h"
#include "platform/content/ContentLoader.h"
#include "platform/render/Sprite.h"

namespace dm {

Bitmap AppIconPicture(int scale) {
    const Sprite* s = LoadedSprites().Find("app_icon");
    if (!s || !s->texture || scale < 1) return {};
    Bitmap out(s->width() * scale, s->height() * scale);
    // Division repeats each source pixel: at scale 8, columns 0 to 7 read source column 0 and
    // column 8 reads column 1.
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            out.Set(x, y, s->texture->At(s->rect.x + x / scale, s->rect.y + y / scale));
    return out;
}

bool WriteAppIcon(const std::string& contentDir, const std::string& path, int scale) {
    RegisterGameKinds();
    ContentLoader content(contentDir);
    if (!content.LoadSettings() || !content.LoadLibraries()) {
        std::fprintf(stderr, "dunmarrow: the content in %s has mistakes\n", contentDir.c_str());
        return false;
    }
    Bitmap icon = AppIconPicture(scale);
    // This text is reported when the icon is empty, since SavePng is then skipped.
    std::string error = "no app_icon sprite";
    if (icon.empty() || !icon.SavePng(path, &error)) {
        std::fprintf(stderr, "dunmarrow: icon not written to %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

}  // namespace dm
