#include "core/GameFolders.h"

#include "platform/save/SqlitePrefStore.h"

namespace dm {

namespace {
// The store words its notices for the log; on screen each is a sentence.
std::string Sentence(std::string text) {
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
    if (!text.empty() && text.back() != '.') text += '.';
    return text;
}
}  // namespace

void GameFolders::TellAbout(const SqlitePrefStore& save) {
    savePath = save.persistent() ? save.path() : "";
    std::vector<std::string> told = save.StartupNotices();
    for (std::string& n : told)
        AddNotice(Sentence(std::move(n)));
    if (told.empty() && !save.persistent())
        AddNotice("Progress cannot be saved on this computer: it lasts until you quit.");
}

}  // namespace dm
