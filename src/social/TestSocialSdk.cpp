/*
 * Plays the social network's dialogs as in-game screens and turns button presses into the results
 * that callers wait for. Login, sharing and invitations all go through Open, which shows the
 * screen and tells the game it is covered, and Close, which removes it and tells the game it is
 * back. One dialog is up at a time: screen_ holds it and cancelPending_ knows how to answer its
 * caller if another dialog replaces it. The URL opener and the service holding both objects are
 * here too.
 */
#include "social/TestSocialSdk.h"

#include "platform/scene/World.h"
#include "platform/ui/Ui.h"
#include "social/TestAdSdk.h"

namespace dm {

// The order matters: an index into this list also picks the entry in chosen_ and the friend's
// button on the invitation screen.
const std::vector<std::pair<std::string, std::string>>& TestSocialSdk::Friends() {
    static const std::vector<std::pair<std::string, std::string>> friends{
        {"Ana", "1001"}, {"Ben", "1002"}, {"Cleo", "1003"}};
    return friends;
}

TestSocialSdk::~TestSocialSdk() = default;

void TestSocialSdk::Init(std::function<void()> onInitComplete, std::function<void(bool)> onHideGame) {
    initialized_ = true;
    // Stored before the completion callback runs, so a dialog opened from inside that callback can
    // already report that it covers the game.
    onHideGame_ = std::move(onHideGame);
    if (onInitComplete) onInitComplete();
}

void TestSocialSdk::Open(const std::string& body, std::vector<AdScreenButton> buttons) {
    // The handler is taken out of the member before it is called, so the replaced dialog is
    // answered as cancelled no more than once.
    if (screen_ && cancelPending_) std::exchange(cancelPending_, nullptr)();
    DropScreen(world_, screen_);
    screen_ = BuildAdScreen(world_, kTitle, std::move(buttons), body);
    if (onHideGame_) onHideGame_(false);
}

void TestSocialSdk::Close() {
    // The dialog is being answered by its own button, so its cancel handler is dropped first;
    // otherwise the caller could get a second answer.
    cancelPending_ = nullptr;
    DropScreen(world_, screen_);
    if (onHideGame_) onHideGame_(true);
}

void TestSocialSdk::LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                             std::function<void(const LoginResult&)> callback) {
    std::string asked;
    for (const std::string& p : permissions)
        asked += (asked.empty() ? "" : ", ") + p;
    // Close comes before the callback, so the caller may open the next dialog from within it
    // without having that one closed again.
    auto answer = [this, callback](bool accepted) {
        Close();
        loggedIn_ = accepted;
        if (callback) callback(LoginResult{"", !accepted});
    };
    Open("Dunmarrow asks to see:\n" + asked,
         {{"Log in", [answer] { answer(true); }}, {"Cancel", [answer] { answer(false); }}});
    // Set after Open, because Open uses up the handler of the dialog before. Setting it earlier
    // would cancel this request as soon as it was made.
    cancelPending_ = [callback] {
        if (callback) callback(LoginResult{"", true});
    };
}

void TestSocialSdk::ShareLink(const std::string& contentUrl, const std::string&, const std::string&,
                              std::function<void(const ShareResult&)> callback) {
    auto answer = [this, callback](bool posted) {
        Close();
        if (callback) callback(ShareResult{"", !posted});
    };
    Open("Post a link to Dunmarrow on your wall:\n" + contentUrl,
         {{"Post", [answer] { answer(true); }}, {"Cancel", [answer] { answer(false); }}});
    cancelPending_ = [callback] {
        if (callback) callback(ShareResult{"", true});
    };
}

void TestSocialSdk::AppRequest(const std::string& message, const std::string&,
                               std::function<void(const AppRequestResult&)> callback) {
    // Starts each invitation with nobody ticked, one flag per friend.
    chosen_.assign(Friends().size(), false);
    auto send = [this, callback](bool sent) {
        std::string to;
        for (size_t i = 0; i < chosen_.size(); ++i)
            if (chosen_[i]) to += (to.empty() ? "" : ",") + Friends()[i].second;
        Close();
        // The service's own answer: the request's id and the ids it went to, or a cancellation.
        AppRequestResult r;
        // Sending with nobody ticked counts as a cancellation. With Ana and Cleo ticked, "to"
        // becomes 1001,1003.
        r.rawResult = sent && !to.empty() ? R"({"request":"4201","to":")" + to + R"("})"
                                          : std::string(R"({"cancelled":true})");
        if (callback) callback(r);
    };
    std::vector<AdScreenButton> buttons;
    for (size_t i = 0; i < Friends().size(); ++i)
        buttons.push_back(
            {"[ ] " + Friends()[i].first, [this, i] { ToggleFriend(i); }, AdScreenButton::Key::None});
    buttons.push_back({"Send", [send] { send(true); }, AdScreenButton::Key::Default});
    buttons.push_back({"Cancel", [send] { send(false); }, AdScreenButton::Key::Back});
    Open("\"" + message + "\"\nChoose the friends to invite:", std::move(buttons));
    cancelPending_ = [callback] {
        if (callback) callback(AppRequestResult{std::string(R"({"cancelled":true})")});
    };
}

// Relies on the friends' buttons being added ahead of Send and Cancel, so that button i belongs to
// friend i. The caption is rewritten in place, which keeps the dialog and its pending answer
// alive.
void TestSocialSdk::ToggleFriend(size_t i) {
    if (i >= chosen_.size() || !screen_) return;
    chosen_[i] = !chosen_[i];
    std::vector<Button*> buttons;
    screen_->GetComponentsInChildren(buttons);
    if (i >= buttons.size()) return;
    if (SceneObject* label = buttons[i]->object().FindChild("Label"))
        if (Text* t = label->GetComponent<Text>())
            t->text = (chosen_[i] ? "[x] " : "[ ] ") + Friends()[i].first;
}

void TestUrlOpener::OpenURL(const std::string& url) {
    last_ = url;
    // A page still on show is replaced, so screens do not pile up.
    DropScreen(world_, screen_);
    screen_ = BuildAdScreen(world_, "Web page (test)", {{"Close", [this] { DropScreen(world_, screen_); }}},
                            "The game would open this page in your browser:\n" + url);
}

SocialSdks::SocialSdks(World& w)
    : social_(std::make_unique<TestSocialSdk>(w)), urls_(std::make_unique<TestUrlOpener>(w)) {}

SocialSdks::~SocialSdks() = default;

// Null leaves the current network in place. Replacing it deletes the old one, so references
// obtained from social() must not be kept across this call.
void SocialSdks::SetSocialSdk(std::unique_ptr<SocialSdk> sdk) {
    if (sdk) social_ = std::move(sdk);
}
void SocialSdks::SetUrlOpener(std::unique_ptr<UrlOpener> opener) {
    if (opener) urls_ = std::move(opener);
}

}  // namespace dm
