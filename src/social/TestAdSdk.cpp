#include "social/TestAdSdk.h"

#include "platform/scene/World.h"
#include "platform/ui/Ui.h"

namespace dm {

namespace {
// Above every screen of the game.
constexpr int kAdSortingOrder = 30000;

SceneObject* AddRect(World& w, const std::string& name, SceneObject* parent) {
    SceneObject* o = w.CreateObject(name, parent);
    o->AddComponent<RectTransform>();
    return o;
}

void DropScreen(World& w, Ref<SceneObject>& screen) {
    if (SceneObject* s = screen.get()) {
        // Gone from view and from the touches now, not only at the end of the frame.
        s->SetActive(false);
        w.Destroy(s);
    }
    screen.reset();
}
}  // namespace

SceneObject* BuildAdScreen(World& world, const std::string& title, std::vector<AdScreenButton> buttons) {
    World::Batch batch(world);
    SceneObject* root = world.CreateObject("AdScreen");
    auto* canvas = root->AddComponent<Canvas>();
    canvas->sortingOrder = kAdSortingOrder;

    SceneObject* panel = AddRect(world, "Panel", root);
    panel->GetComponent<RectTransform>()->Stretch();
    auto* shade = panel->AddComponent<Image>();
    shade->color = Color{0.05f, 0.05f, 0.08f, 0.94f};
    shade->raycastTarget = true;  // nothing under the advert can be touched

    SceneObject* label = AddRect(world, "Title", panel);
    auto* lrt = label->GetComponent<RectTransform>();
    lrt->anchoredPosition = {0, 80};
    lrt->sizeDelta = {900, 120};
    auto* text = label->AddComponent<Text>();
    text->text = title;
    text->fontSize = 64;
    text->alignment = TextAnchor::MiddleCenter;
    text->raycastTarget = false;

    const float width = 360, gap = 40;
    const float n = static_cast<float>(buttons.size());
    const float total = n > 0 ? n * width + (n - 1) * gap : 0;
    for (size_t i = 0; i < buttons.size(); ++i) {
        SceneObject* b = AddRect(world, buttons[i].label, panel);
        auto* brt = b->GetComponent<RectTransform>();
        brt->anchoredPosition = {-total / 2 + width / 2 + static_cast<float>(i) * (width + gap), -120};
        brt->sizeDelta = {width, 96};
        b->AddComponent<Image>()->color = Color{0.93f, 0.62f, 0.16f, 1};
        b->AddComponent<Button>()->onClick.Add(std::move(buttons[i].onClick));

        SceneObject* caption = AddRect(world, "Label", b);
        caption->GetComponent<RectTransform>()->Stretch();
        auto* ct = caption->AddComponent<Text>();
        ct->text = buttons[i].label;
        ct->fontSize = 40;
        ct->alignment = TextAnchor::MiddleCenter;
        ct->color = Color{0.1f, 0.08f, 0.05f, 1};
        ct->raycastTarget = false;
    }
    // An advert shown just before a scene change must not vanish with the old scene.
    world.DontDestroyOnLoad(root);
    return root;
}

// ---- interstitial ------------------------------------------------------------------------------

void TestInterstitial::LoadAd(const AdRequest&) {
    if (destroyed_) return;
    loading_ = true;
    loadStart_ = world_.time().unscaledTime;
}

bool TestInterstitial::IsLoaded() const {
    return !destroyed_ && loading_ && world_.time().unscaledTime - loadStart_ >= kLoadSeconds;
}

void TestInterstitial::Show() {
    if (showing_ || !IsLoaded()) return;
    showing_ = true;
    std::weak_ptr<TestInterstitial> self = weak_from_this();
    screen_ = BuildAdScreen(world_, kTitle, {{kCloseLabel, [self] {
                                                  if (auto ad = self.lock()) ad->Close();
                                              }}});
}

SceneObject* TestInterstitial::screen() const {
    return screen_.get();
}

void TestInterstitial::Close() {
    if (!showing_) return;
    showing_ = false;
    loading_ = false;  // an advert is shown once
    RemoveScreen();
    // The handler may let go of this advert.
    auto keep = shared_from_this();
    OnAdClosed.Raise();
}

void TestInterstitial::Destroy() {
    destroyed_ = true;
    loading_ = false;
    showing_ = false;
    RemoveScreen();
}

void TestInterstitial::RemoveScreen() {
    DropScreen(world_, screen_);
}

// ---- rewarded video ----------------------------------------------------------------------------

void TestRewardedVideoSdk::Show(const std::string&, const ShowOptions& options) {
    if (!IsReady()) {
        if (options.resultCallback) options.resultCallback(ShowResult::Failed);
        return;
    }
    pending_ = options;
    screen_ = BuildAdScreen(world_, "Test video",
                            {{"Watch to the end", [this] { Finish(ShowResult::Finished); }},
                             {"Skip", [this] { Finish(ShowResult::Skipped); }}});
}

void TestRewardedVideoSdk::Finish(ShowResult result) {
    if (!screen_) return;
    DropScreen(world_, screen_);
    ShowOptions done = std::move(pending_);
    pending_ = {};
    if (done.resultCallback) done.resultCallback(result);
}

// ---- offerwall ---------------------------------------------------------------------------------

void TestOfferwallPlacement::ContentRequest() {
    if (screen_) return;
    std::weak_ptr<TestOfferwallPlacement> self = weak_from_this();
    screen_ = BuildAdScreen(world_, "Test offerwall", {{"Close", [self] {
                                                            if (auto p = self.lock())
                                                                DropScreen(p->world_, p->screen_);
                                                        }}});
}

// ---- the service -------------------------------------------------------------------------------

AdSdks::AdSdks(World& w)
    : interstitials_(std::make_unique<TestInterstitialSdk>(w)),
      videos_(std::make_unique<TestRewardedVideoSdk>(w)),
      offerwall_(std::make_unique<TestOfferwallSdk>(w)) {}

AdSdks::~AdSdks() = default;

void AdSdks::SetInterstitialSdk(std::unique_ptr<InterstitialSdk> sdk) {
    if (sdk) interstitials_ = std::move(sdk);
}
void AdSdks::SetRewardedVideoSdk(std::unique_ptr<RewardedVideoSdk> sdk) {
    if (sdk) videos_ = std::move(sdk);
}
void AdSdks::SetOfferwallSdk(std::unique_ptr<OfferwallSdk> sdk) {
    if (sdk) offerwall_ = std::move(sdk);
}

}  // namespace dm
