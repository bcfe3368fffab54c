#include "core/Notice.h"

#include "platform/scene/World.h"
#include "platform/ui/Ui.h"

namespace dm {

namespace {

constexpr int kNoticeSortingOrder = 31000;  // above adverts, which take every touch

// Counts unscaled time: notices show on the pause panel too, where the game clock stands still.
class NoticeTimer final : public Behaviour {
    DM_KIND(NoticeTimer)
public:
    double endsAt = 0;
    void Update() override {
        if (world().time().unscaledTime >= endsAt) world().Destroy(&object());
    }
};

}  // namespace

SceneObject* ShowNotice(World& world, const std::string& text, double seconds) {
    std::vector<NoticeTimer*> showing;
    world.FindObjectsOfType(showing);
    for (NoticeTimer* t : showing) {
        t->object().SetActive(false);
        world.Destroy(&t->object());
    }
    World::Batch batch(world);
    SceneObject* root = world.CreateObject("Notice");
    auto* canvas = root->AddComponent<Canvas>();
    canvas->sortingOrder = kNoticeSortingOrder;
    root->AddComponent<NoticeTimer>()->endsAt = world.time().unscaledTime + seconds;

    SceneObject* box = world.CreateObject("Box", root);
    auto* rt = box->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = {0.5f, 0};
    rt->pivot = {0.5f, 0};
    rt->anchoredPosition = {0, 24};
    rt->sizeDelta = {1000, 96};
    auto* shade = box->AddComponent<Image>();
    shade->color = Color{0.04f, 0.05f, 0.08f, 0.9f};
    shade->raycastTarget = false;  // a notice never takes a touch meant for the game

    SceneObject* label = world.CreateObject("Text", box);
    label->AddComponent<RectTransform>()->Stretch();
    auto* t = label->AddComponent<Text>();
    t->text = text;
    t->fontSize = 24;
    t->alignment = TextAnchor::MiddleCenter;
    t->raycastTarget = false;
    world.DontDestroyOnLoad(root);
    return root;
}

}  // namespace dm
