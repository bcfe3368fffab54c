#pragma once
// The simple clip player: plays one of its clips on demand, once or looping as the clip says.
// Evaluated by the AnimationSystem in game time; its clips' events call operations like an animator's.

#include <memory>
#include <string_view>
#include <vector>

#include "platform/animation/AnimationClip.h"
#include "platform/scene/Object.h"

namespace dm {

class Animation : public Behaviour {
    DM_KIND(Animation)
public:
    // A copy has the same clips and plays nothing.

    std::shared_ptr<const AnimationClip> clip;  // the default clip, one of the clips
    bool playAutomatically = false;             // play the default clip whenever enabled

    // "clip" is the default clip and one of the clips too.
    static void Describe(auto& kind) {
        using ClipPtr = std::shared_ptr<const AnimationClip>;
        kind.Property("clips",
                      [](Animation& a, std::vector<ClipPtr> clips) {
                          for (auto& c : clips)
                              a.AddClip(std::move(c));
                      })
            .Property("clip",
                      [](Animation& a, ClipPtr c) {
                          a.AddClip(c);
                          a.clip = std::move(c);
                      })
            .Field("playAutomatically", &Animation::playAutomatically);
    }

    void AddClip(std::shared_ptr<const AnimationClip> c);
    const AnimationClip* GetClip(std::string_view name) const;
    const std::vector<std::shared_ptr<const AnimationClip>>& clips() const { return clips_; }

    // Starts a clip from its beginning (again, if it was playing). False when there is no such
    // clip or the player is switched off.
    bool Play();
    bool Play(std::string_view clipName);
    void Stop();
    bool isPlaying() const { return playing_ != nullptr; }
    bool IsPlaying(std::string_view clipName) const;
    float time() const { return static_cast<float>(playhead_); }

    void Evaluate(float deltaTime);

    void OnEnable() override;
    void OnDisable() override;

protected:
    void JoinServices() final;

private:
    friend class AnimationSystem;
    bool StartClip(std::shared_ptr<const AnimationClip> c);
    std::shared_ptr<const AnimationClip> Find(std::string_view name) const;

    std::vector<std::shared_ptr<const AnimationClip>> clips_;
    Runtime<ClipBindings> bindings_;
    // Held so that the bindings never meet a freed clip whose address came round again.
    Runtime<std::vector<std::shared_ptr<const AnimationClip>>> boundClips_;
    Runtime<std::shared_ptr<const AnimationClip>> playing_;
    Runtime<double> playhead_;
    Runtime<bool> fresh_;
    Runtime<uint64_t> serial_;
    Runtime<bool> registered_;
};

}  // namespace dm
