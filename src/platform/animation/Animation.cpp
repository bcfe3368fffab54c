/*
 * Holds a list of clips and plays one at a time. Evaluate moves the playhead, fires the events it
 * passed and then samples the pose through bindings_. Starting and stopping both raise serial_,
 * which is how Evaluate notices that an event handler changed the playback under it.
 */
#include "platform/animation/Animation.h"

#include <algorithm>

#include "platform/animation/AnimationSystem.h"
#include "platform/scene/World.h"

namespace dm {

void Animation::AddClip(std::shared_ptr<const AnimationClip> c) {
    if (!c) return;
    // Duplicates are judged by pointer, so two clips with equal names can both be listed; Find
    // returns the earlier one unless the default clip matches.
    for (auto& existing : clips_)
        if (existing == c) return;
    clips_.push_back(std::move(c));
}

std::shared_ptr<const AnimationClip> Animation::Find(std::string_view name) const {
    if (clip && clip->name == name) return clip;
    for (auto& c : clips_)
        if (c->name == name) return c;
    return nullptr;
}

const AnimationClip* Animation::GetClip(std::string_view name) const {
    return Find(name).get();
}

bool Animation::Play() {
    return StartClip(clip);
}
bool Animation::Play(std::string_view clipName) {
    return StartClip(Find(clipName));
}

bool Animation::StartClip(std::shared_ptr<const AnimationClip> c) {
    if (!c || !isActiveAndEnabled()) return false;
    playing_ = std::move(c);
    playhead_ = 0;
    // Makes the next Evaluate include events at time 0 and write stepped curves even if their key
    // is unchanged.
    fresh_ = true;
    ++serial_;
    return true;
}

void Animation::Stop() {
    // The playhead and the pose are left where they are.
    playing_ = nullptr;
    ++serial_;
}

bool Animation::IsPlaying(std::string_view clipName) const {
    return playing_ && playing_->name == clipName;
}

// As the animator: the service drops the players that are off in its walk.
void Animation::JoinServices() {
    if (!registered_) {
        registered_ = true;
        world().Service<AnimationSystem>().Add(*this);
    }
}

void Animation::OnEnable() {
    if (playAutomatically) Play();
}

void Animation::OnDisable() {
    Stop();
}

void Animation::Evaluate(float deltaTime) {
    if (!playing_ || !isActiveAndEnabled()) return;
    // Bound on first use, and again when the clip set changed since (a default clip set later).
    if (!bindings_.Covers(playing_.get())) {
        // A clip may appear twice in this list; Bind skips the repeats.
        boundClips_ = clips_;
        boundClips_.push_back(playing_);
        if (clip) boundClips_.push_back(clip);
        std::vector<const AnimationClip*> all;
        for (auto& c : boundClips_)
            all.push_back(c.get());
        bindings_.Bind(object(), all);
    }
    std::shared_ptr<const AnimationClip> keep = playing_;  // an event may swap the clip
    const AnimationClip& c = *keep;
    uint64_t serial = serial_;
    double from = playhead_;
    playhead_ += static_cast<double>(std::max(deltaTime, 0.0f));
    bool done = !c.loop && playhead_ >= static_cast<double>(c.length);
    // With length 1, a step from 0.95 to 1.05 ends at 1, so an event on the last instant still
    // fires.
    if (done) playhead_ = static_cast<double>(c.length);
    bool entering = fresh_;
    fresh_ = false;
    auto stillPlaying = [&] { return serial == serial_ && isActiveAndEnabled(); };
    FireClipEvents(c, c.loop, from, playhead_, entering, object(), stillPlaying);
    // A handler that restarted, stopped or disabled the player makes this step's pose stale, so it
    // is not written.
    if (!stillPlaying()) return;
    bindings_.Sample(c, ClipTimeAt(c, c.loop, playhead_), entering);
    // A clip that plays once stops on its last pose.
    if (done && stillPlaying()) playing_ = nullptr;
}

}  // namespace dm
