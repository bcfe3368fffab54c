/*
 * Copies SDL's path into a string, then frees SDL's buffer.
 */
#include "platform/base/Folders.h"

#include <SDL.h>

namespace dm {

std::string ExecutableFolder() {
    std::string dir;
    if (char* base = SDL_GetBasePath()) {
        dir = base;
        SDL_free(base);
    }
    return dir;
}

}  // namespace dm
