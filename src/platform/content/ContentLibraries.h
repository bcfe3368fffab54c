#pragma once
// The sprites and the animations of the loaded content, kept for the whole run, and the codecs that
// let content files name them: a sprite as "coin" or "coin:2", a clip or an animator by file name.

#include <memory>
#include <optional>
#include <string>

#include "platform/animation/AnimationLoader.h"
#include "platform/content/ContentRegistry.h"
#include "platform/render/Sprite.h"

namespace dm {

// The libraries of the last content load; empty ones before it. Earlier libraries are kept alive,
// since renderers and animators may still point into them.
SpriteLibrary& LoadedSprites();
AnimationLibrary& LoadedAnimations();
// Registers the two library folders with the content registry.
void RegisterContentLibraries();

struct SpriteCodec {
    using Value = const Sprite*;
    static std::optional<Maker<Value>> Read(const Json& j, ReadContext& cx, const std::string& p);
};
struct ClipCodec {
    using Value = std::shared_ptr<const AnimationClip>;
    static std::optional<Maker<Value>> Read(const Json& j, ReadContext& cx, const std::string& p);
};
struct ControllerCodec {
    using Value = std::shared_ptr<const AnimatorController>;
    static std::optional<Maker<Value>> Read(const Json& j, ReadContext& cx, const std::string& p);
};

template <>
struct DefaultCodecFor<const Sprite*> {
    using type = SpriteCodec;
};
template <>
struct DefaultCodecFor<std::shared_ptr<const AnimationClip>> {
    using type = ClipCodec;
};
template <>
struct DefaultCodecFor<std::shared_ptr<const AnimatorController>> {
    using type = ControllerCodec;
};

}  // namespace dm
