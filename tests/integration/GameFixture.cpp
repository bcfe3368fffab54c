/*
 * Finds objects of the scene by slash-separated paths and turns them into what a test needs: a
 * point to tap, a label's text or a count of sounds. At does the lookup for the others, and a
 * missing object gives an empty value rather than a crash.
 */
#include "integration/GameFixture.h"

#include "core/PrefKeys.h"
#include "platform/ui/Ui.h"

namespace dm::testing {

// A function that returns a value cannot use ASSERT, so a failure is recorded and the point {0, 0}
// returned.
Vec2 GameFixture::CentreOf(const std::string& path) {
    SceneObject* o = At(path);
    EXPECT_NE(o, nullptr) << path;
    if (!o) return {};
    world->Service<UiSystem>().EnsureLayout();
    auto* rt = o->GetComponent<RectTransform>();
    EXPECT_NE(rt, nullptr) << path;
    if (!rt) return {};
    const Rect& r = rt->screenRect();
    return {r.x + r.w / 2, r.y + r.h / 2};
}

SceneObject* GameFixture::At(const std::string& path) {
    // Without a slash the whole path names the root.
    size_t slash = path.find('/');
    SceneObject* root = world->Find(path.substr(0, slash));
    if (!root) return nullptr;
    return slash == std::string::npos ? root : root->FindChild(path.substr(slash + 1));
}

std::string GameFixture::TextOf(const std::string& path) {
    SceneObject* o = At(path);
    Text* t = o ? o->GetComponent<Text>() : nullptr;
    return t ? t->text : "<none>";
}

void GameFixture::EnterMission(int n, const std::function<void()>& afterInstall) {
    Load("Home");
    Frames(1);  // a fresh install gets its hero and gun
    if (afterInstall) afterInstall();
    world->prefs().SetInt(PrefKeys::CurrentMission, n);
    Load("GamePlay");
}

int GameFixture::PlaysOn(const std::string& channel) const {
    int n = 0;
    for (const AudioEvent& e : world->Service<AudioService>().events())
        if (e.channelName == channel &&
            (e.kind == AudioEvent::Kind::Play || e.kind == AudioEvent::Kind::OneShot))
            ++n;
    return n;
}

}  // namespace dm::testing
