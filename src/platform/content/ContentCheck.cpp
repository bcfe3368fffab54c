/*
 * Checks a content directory by loading it into a throwaway World and gathering the errors as
 * text. Settings and libraries come first, because the files read later may name what they define.
 * Each top-level entry is then matched to scenes, templates or an asset folder, and its files are
 * read by name. The loader collects its own errors, which are merged at the end with those found
 * here about stray files and folders.
 */
#include <algorithm>

#include "platform/content/ContentLoaderLocal.h"
#include "platform/scene/World.h"

namespace dm {

std::vector<std::string> CheckContent(const std::filesystem::path& directory) {
    std::vector<std::string> out = ContentRegistry::Instance().problems();
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(directory, ec)) {
        out.push_back(directory.string() + ": not a content directory");
        return out;
    }
    World world;
    ContentLoader loader(directory);
    loader.SetLogErrors(false);
    loader.LoadSettings();
    loader.LoadLibraries();

    auto listJson = [&](const fs::path& folder, const std::string& label, std::vector<std::string>& names) {
        std::vector<fs::path> entries;
        // The error_code forms do not throw: a failed open or step sets ec and ends the loop, and
        // the entries gathered so far are still checked.
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            entries.push_back(it->path());
        if (ec) out.push_back(label + ": cannot be read: " + ec.message());
        // Directory order is unspecified, so sorting keeps the report in the same order from run
        // to run.
        std::sort(entries.begin(), entries.end());
        for (auto& e : entries) {
            std::string file = e.filename().string();
            // Notes for the people who write content may sit beside it.
            if (file.empty() || file[0] == '.' || e.extension() == ".md") continue;
            if (e.extension() != ".json" || !fs::is_regular_file(e, ec))
                out.push_back(label + "/" + file + ": not a content file (expected NAME.json)");
            else
                names.push_back(e.stem().string());
        }
    };

    std::vector<fs::path> top;
    for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec))
        top.push_back(it->path());
    std::sort(top.begin(), top.end());
    // Display is used to get the shown root: "content/x.json" less the seven characters of
    // "/x.json" leaves "content".
    std::string root = loader.Display("", "x");
    root = root.substr(0, root.size() - std::string("/x.json").size());
    for (auto& e : top) {
        std::string f = e.filename().string();
        if (f.empty() || f[0] == '.' || f == "settings.json" || e.extension() == ".md") continue;
        // LoadLibraries has already read these folders and recorded their errors.
        if (ContentRegistry::Instance().IsLibraryFolder(f) && fs::is_directory(e, ec)) continue;
        std::vector<std::string> names;
        if (f == "scenes" && fs::is_directory(e, ec)) {
            listJson(e, root + "/scenes", names);
            for (auto& n : names)
                loader.CheckScene(world, n);
        } else if (f == "templates" && fs::is_directory(e, ec)) {
            listJson(e, root + "/templates", names);
            // A template that a scene named is already in the world by now, since "scenes" sorts
            // before "templates", and is returned without a second read.
            for (auto& n : names)
                loader.LoadTemplate(world, n);
        } else if (const AssetKindInfo* kind = ContentRegistry::Instance().FindAssetFolder(f);
                   kind && fs::is_directory(e, ec)) {
            listJson(e, root + "/" + f, names);
            for (auto& n : names)
                loader.LoadAsset(*kind, n);
        } else {
            out.push_back(
                root + "/" + f +
                ": unknown content (expected settings.json, scenes/, templates/ or an asset folder)");
        }
    }
    // A file reached through another one reports its errors once, where they are.
    for (auto& e : loader.errors())
        if (std::find(out.begin(), out.end(), e) == out.end()) out.push_back(e);
    return out;
}

}  // namespace dm
