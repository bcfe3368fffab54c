#include "core/GameFolders.h"

#include "platform/save/SqlitePrefStore.h"

namespace dm {

void GameFolders::TellAbout(const SqlitePrefStore& save) {
    savePath = save.persistent() ? save.path() : "";
    if (!save.movedTo().empty())
        AddNotice("Your saved game could not be read, so a new game has started.\nThe old save was kept as " +
                  save.movedTo());
    if (!save.persistent()) AddNotice("Progress cannot be saved on this computer: it lasts until you quit.");
}

}  // namespace dm
