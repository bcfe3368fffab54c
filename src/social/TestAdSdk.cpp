/*
 * Builds full-screen advert panels out of ordinary UI objects and runs the test interstitial,
 * rewarded video and offerwall on top of them. Two builders share the same root and button
 * helpers: one lays out a title, a body and button rows, the other a house advert with a
 * countdown. Each advert object keeps a Ref to its screen, and its buttons call back into that
 * object, which drops the screen and, for interstitial and video, then reports the outcome. The
 * interstitial has to be loaded before it shows, and the video SDK has to be initialized.
 */
#include "social/TestAdSdk.h"

#include <algorithm>

#include "core/KeyButton.h"
#include "platform/content/ContentLibraries.h"
#include "platform/render/Sprite.h"
#include "platform/scene/World.h"
#include "platform/ui/Ui.h"

namespace dm {

namespace {
// Above every screen of the game.
constexpr int kAdSortingOrder = 30000;

// The RectTransform is added here because the callers fetch it straight away and use it without a
// null check.
SceneObject* AddRect(World& w, const std::string& name, SceneObject* parent) {
    SceneObject* o = w.CreateObject(name, parent);
    o->AddComponent<RectTransform>();
    return o;
}

// The text is centred in its box and takes no touches, so a caption or countdown lying over a
// button does not block it.
Text* AddText(World& w, const std::string& name, SceneObject* parent, const std::string& text, int size,
              Vec2 position, Vec2 box, Color color = Color::White()) {
    SceneObject* o = AddRect(w, name, parent);
    auto* rt = o->GetComponent<RectTransform>();
    rt->anchoredPosition = position;
    rt->sizeDelta = box;
    auto* t = o->AddComponent<Text>();
    t->text = text;
    t->fontSize = size;
    t->alignment = TextAnchor::MiddleCenter;
    t->color = color;
    t->raycastTarget = false;
    return t;
}

// The label serves both as the object's name and as the caption. The caption sits in a child named
// "Label", which TestSocialSdk::ToggleFriend looks up by that name to rewrite a tick mark, so
// renaming the child would stop those updates.
SceneObject* AddButton(World& w, const std::string& label, SceneObject* parent, Vec2 position, Vec2 size,
                       std::function<void()> onClick, Color color = Color{0.93f, 0.62f, 0.16f, 1}) {
    SceneObject* b = AddRect(w, label, parent);
    auto* brt = b->GetComponent<RectTransform>();
    brt->anchoredPosition = position;
    brt->sizeDelta = size;
    b->AddComponent<Image>()->color = color;
    b->AddComponent<Button>()->onClick.Add(std::move(onClick));
    SceneObject* caption = AddRect(w, "Label", b);
    caption->GetComponent<RectTransform>()->Stretch();
    auto* ct = caption->AddComponent<Text>();
    ct->text = label;
    ct->fontSize = 36;
    ct->alignment = TextAnchor::MiddleCenter;
    ct->color = Color{0.1f, 0.08f, 0.05f, 1};
    ct->raycastTarget = false;
    return b;
}

// Both builders find the "Panel" child by name and use the result unchecked, so the name must stay
// the same here and there. As the root outlives scene loads, the owner must call DropScreen on it.
SceneObject* AddScreenRoot(World& world, Color shadeColor) {
    SceneObject* root = world.CreateObject("AdScreen");
    root->AddComponent<Canvas>()->sortingOrder = kAdSortingOrder;
    SceneObject* panel = AddRect(world, "Panel", root);
    panel->GetComponent<RectTransform>()->Stretch();
    auto* shade = panel->AddComponent<Image>();
    shade->color = shadeColor;
    shade->raycastTarget = true;  // nothing under the advert can be touched
    // An advert shown just before a scene change must not vanish with the old scene.
    world.DontDestroyOnLoad(root);
    return root;
}

// May be called twice on one button; each call adds a further KeyButton, so one button can answer
// to both keys.
void SetKey(SceneObject* button, UiKey key) {
    button->AddComponent<KeyButton>()->key = key;
}

// Counts down in unscaled time (the game clock stands still under an advert), then shows the
// close button.
class AdCountdown final : public Behaviour {
    DM_KIND(AdCountdown)
public:
    // A moment on the unscaled clock, not a duration; BuildHouseAd sets it to the current time
    // plus the countdown.
    double endsAt = 0;
    Ref<Text> label;
    Ref<SceneObject> closeButton;
    void Update() override {
        const double left = endsAt - world().time().unscaledTime;
        if (left > 0) {
            // Truncating and adding one shows the second in progress: with 2.4 s left the label
            // reads 3, with 0.4 s left it reads 1, so 0 is not shown while time remains.
            if (label) label->text = std::to_string(static_cast<int>(left) + 1);
            return;
        }
        if (label) label->object().SetActive(false);
        if (closeButton) closeButton->SetActive(true);
        // The swap from number to button is done once; with nothing left to count, the component
        // switches itself off.
        SetEnabled(false);
    }
};

}  // namespace

// Does nothing to the world when the Ref is empty, so callers may drop a screen without checking
// first. The Ref is cleared in either case, which lets owners use it as their "screen is up" test.
void DropScreen(World& w, Ref<SceneObject>& screen) {
    if (SceneObject* s = screen.get()) {
        // Gone from view and from the touches now, not only at the end of the frame.
        s->SetActive(false);
        w.Destroy(s);
    }
    screen.reset();
}

// The caller receives a bare pointer and must keep it in a Ref to drop later. The handlers are
// moved out of the buttons list, which is why it is taken by value.
SceneObject* BuildAdScreen(World& world, const std::string& title, std::vector<AdScreenButton> buttons,
                           const std::string& body) {
    World::Batch batch(world);
    SceneObject* root = AddScreenRoot(world, Color{0.05f, 0.05f, 0.08f, 0.94f});
    SceneObject* panel = root->FindChild("Panel");
    AddText(world, "Title", panel, title, 56, {0, 220}, {1100, 90}, Color{0.98f, 0.78f, 0.25f, 1});
    if (!body.empty()) AddText(world, "Body", panel, body, 32, {0, 90}, {1100, 160});

    // Rows of up to three buttons; the first is pressed by Enter, the last by Escape.
    const float width = 340, gap = 30, rowHeight = 110;
    for (size_t i = 0; i < buttons.size(); ++i) {
        // Each row is centred by its own button count. With five buttons, i = 4 falls in row 1
        // with inRow = 2: total is 2 * 340 + 30 = 710, so x = -355 + 170 + 370 = 185 and y = -60 -
        // 110 = -170.
        const size_t row = i / 3, inRow = std::min<size_t>(3, buttons.size() - row * 3);
        const float total = static_cast<float>(inRow) * width + static_cast<float>(inRow - 1) * gap;
        const float x = -total / 2 + width / 2 + static_cast<float>(i % 3) * (width + gap);
        SceneObject* b =
            AddButton(world, buttons[i].label, panel, {x, -60 - static_cast<float>(row) * rowHeight},
                      {width, 90}, std::move(buttons[i].onClick));
        const AdScreenButton::Key key = buttons[i].key;
        // An explicit key wins over the position. A lone button with an unset key is both first
        // and last, so it passes this test and the next and answers to Enter and Escape alike.
        if (key == AdScreenButton::Key::Default || (key == AdScreenButton::Key::Unset && i == 0))
            SetKey(b, UiKey::Default);
        if (key == AdScreenButton::Key::Back ||
            (key == AdScreenButton::Key::Unset && i + 1 == buttons.size()))
            SetKey(b, UiKey::Back);
    }
    return root;
}

// The close button and the countdown number occupy the same spot, and AdCountdown swaps one for
// the other when time runs out. onClose has to take the screen away itself, since nothing here
// does so.
SceneObject* BuildHouseAd(World& world, double countdownSeconds, std::function<void()> onClose) {
    World::Batch batch(world);
    SceneObject* root = AddScreenRoot(world, Color{0.07f, 0.09f, 0.14f, 0.97f});
    SceneObject* panel = root->FindChild("Panel");
    SpriteLibrary& sprites = LoadedSprites();
    auto addPicture = [&](const char* name, const char* sprite, Vec2 position, Vec2 size) {
        SceneObject* o = AddRect(world, name, panel);
        auto* rt = o->GetComponent<RectTransform>();
        rt->anchoredPosition = position;
        rt->sizeDelta = size;
        auto* img = o->AddComponent<Image>();
        img->sprite = sprites.Find(sprite);
        img->raycastTarget = false;
        if (!img->sprite) o->SetActive(false);  // a world without the game's art: text only
    };
    AddText(world, "Badge", panel, "ADVERT", 22, {-560, 320}, {140, 36}, Color{0.7f, 0.72f, 0.8f, 1});
    addPicture("Logo", "ui_logo", {0, 190}, {612, 144});
    addPicture("Hero", "portrait_tommy", {-400, -40}, {192, 192});
    addPicture("Zombie", "icon_zombies", {400, -40}, {192, 192});
    AddText(world, "Tagline", panel, "Eighteen missions. Four heroes.\nOne street full of zombies.", 32,
            {0, -40}, {600, 120});
    AddText(world, "Call", panel, "Play Dunmarrow today!", 40, {0, -230}, {800, 60},
            Color{0.98f, 0.78f, 0.25f, 1});

    SceneObject* close =
        AddButton(world, "X", panel, {580, 300}, {72, 72}, std::move(onClose), Color{0.85f, 0.25f, 0.22f, 1});
    // AddButton named the object after its caption "X"; the rename gives it a telling name and
    // leaves the caption as it is.
    close->name = "Close";
    SetKey(close, UiKey::Back);
    Text* count = AddText(world, "Countdown", panel, "", 36, {580, 300}, {72, 72});
    auto* timer = root->AddComponent<AdCountdown>();
    timer->endsAt = world.time().unscaledTime + countdownSeconds;
    timer->label = count;
    timer->closeButton = close;
    // A countdown of zero or less offers the button from the start and hides the number, without
    // waiting for the timer's first Update.
    close->SetActive(countdownSeconds <= 0);
    if (countdownSeconds <= 0) count->object().SetActive(false);
    return root;
}

// ---- interstitial ------------------------------------------------------------------------------

void TestInterstitial::LoadAd(const AdRequest&) {
    // A destroyed advert stays unloaded for good. Otherwise each call restarts the wait, even if
    // the advert had already finished loading.
    if (destroyed_) return;
    loading_ = true;
    loadStart_ = world_.time().unscaledTime;
}

// Nothing signals the end of loading; it is worked out from the clock on each call. An advert
// requested at 10.0 s counts as loaded from 10.5 s on.
bool TestInterstitial::IsLoaded() const {
    return !destroyed_ && loading_ && world_.time().unscaledTime - loadStart_ >= kLoadSeconds;
}

// Ignored while the advert is up or not yet loaded, and the caller gets no word of it, so ask
// IsLoaded first.
void TestInterstitial::Show() {
    if (showing_ || !IsLoaded()) return;
    showing_ = true;
    // The screen can outlive the advert, so its button holds a weak reference: it neither keeps
    // the advert alive nor calls into a deleted one.
    std::weak_ptr<TestInterstitial> self = weak_from_this();
    screen_ = BuildHouseAd(world_, kCountdownSeconds, [self] {
        if (auto ad = self.lock()) ad->Close();
    });
}

SceneObject* TestInterstitial::screen() const {
    return screen_.get();
}

// The state is reset and the screen removed before OnAdClosed is raised, so a handler already sees
// a closed advert and can call LoadAd at once. A second call returns early and raises nothing.
void TestInterstitial::Close() {
    if (!showing_) return;
    showing_ = false;
    loading_ = false;  // an advert is shown once
    RemoveScreen();
    // The handler may let go of this advert.
    auto keep = shared_from_this();
    OnAdClosed.Raise();
}

// Final: LoadAd and Show do nothing afterwards. Unlike Close, it takes a visible screen down
// without raising OnAdClosed.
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
    // Not ready means either not initialized or already showing a video. The failure is reported
    // before Show returns, and the pending options of a running video stay untouched.
    if (!IsReady()) {
        if (options.resultCallback) options.resultCallback(ShowResult::Failed);
        return;
    }
    pending_ = options;
    screen_ = BuildAdScreen(world_, "Test video",
                            {{"Watch to the end", [this] { Finish(ShowResult::Finished); }},
                             {"Skip", [this] { Finish(ShowResult::Skipped); }}},
                            "A rewarded video would play here.\nWatched to the end, it pays its reward.");
}

// The screen and the pending options are cleared before the callback runs, so the callback finds
// the SDK ready again and may start another video.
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
    // The close handler locks a weak pointer, as the screen may still be up after the placement is
    // gone.
    std::weak_ptr<TestOfferwallPlacement> self = weak_from_this();
    screen_ = BuildAdScreen(world_, "Test offerwall",
                            {{"Close",
                              [self] {
                                  if (auto p = self.lock()) DropScreen(p->world_, p->screen_);
                              }}},
                            "No video is ready just now.\nOffers from other games would be listed here.");
}

// ---- the service -------------------------------------------------------------------------------

AdSdks::AdSdks(World& w)
    : interstitials_(std::make_unique<TestInterstitialSdk>(w)),
      videos_(std::make_unique<TestRewardedVideoSdk>(w)),
      offerwall_(std::make_unique<TestOfferwallSdk>(w)) {}

AdSdks::~AdSdks() = default;

// Takes over the given SDK in place of the current one; null is ignored, so there is an SDK to
// call at all times. The two setters below follow the same rule.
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
