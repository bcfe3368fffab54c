/*
 * Connects the engine's component types, sound files, animation and content operations to the
 * registries that loading and playback look things up in. RegisterPlatformKinds runs the helpers
 * in turn; they leave callbacks behind, so most of the code here runs later, when a sound is read,
 * a clip plays or an event fires. The callbacks capture nothing and reach shared state through the
 * registries themselves.
 */
#include "platform/content/PlatformKinds.h"

#include "platform/animation/Animation.h"
#include "platform/animation/AnimationClip.h"
#include "platform/animation/Animator.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioSynth.h"
#include "platform/content/ContentLibraries.h"
#include "platform/content/ContentRegistry.h"
#include "platform/particles/Particles.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Ui.h"

namespace dm {

namespace {

void RegisterSoundAssets() {
    // A sound is synthesised from its recipe or score when its file is first named.
    AssetKind<AudioClip>("sound", "audio", [](const Json& j, ReadContext& cx) -> std::shared_ptr<AudioClip> {
        AudioClipResult r = SynthesizeAudioJson(std::string(cx.assetName()), "", j);
        if (r.error) {
            // The error is reported at the path inside the recipe that caused it, and the null
            // result tells the caller there is no clip.
            cx.Error(r.error->path, r.error->message);
            return nullptr;
        }
        return std::shared_ptr<AudioClip>(std::move(r.clip));
    });
}

// Clips key a renderer's sprite by name, and may fade it.
void RegisterAnimatedProperties() {
    // A sprite is keyed as text. The casts in these callbacks are unchecked, so they rely on being
    // registered under the component type they cast to.
    AnimatedProperty sprite;
    sprite.setText = [](Component& c, std::string_view name) {
        static_cast<SpriteRenderer&>(c).sprite = LoadedSprites().Find(name);
    };
    sprite.getText = [](const Component& c) {
        const Sprite* s = static_cast<const SpriteRenderer&>(c).sprite;
        // A renderer without a sprite reads as an empty name.
        return s ? s->name : std::string();
    };
    AnimatedProperties::Register("SpriteRenderer", "sprite", sprite);
    AnimatedProperty alpha;
    // Touches the alpha channel alone, so a fade keeps the renderer's tint.
    alpha.setNumber = [](Component& c, float a) { static_cast<SpriteRenderer&>(c).color.a = a; };
    alpha.getNumber = [](const Component& c) { return static_cast<const SpriteRenderer&>(c).color.a; };
    AnimatedProperties::Register("SpriteRenderer", "alpha", alpha);
}

void RegisterAnimationEvents() {
    // Animation events call the operations that content files may bind.
    AnimationEvents::SetInvoker([](SceneObject& target, std::string_view op, const EventArgument& e) {
        OpArg arg;
        // Translates the event's argument type into the operation's; a type not listed here
        // becomes None, which sends the operation without an argument type.
        arg.type = e.type == EventArgument::Type::Int     ? OpArgType::Int
                   : e.type == EventArgument::Type::Float ? OpArgType::Float
                   : e.type == EventArgument::Type::Text  ? OpArgType::Text
                                                          : OpArgType::None;
        arg.intValue = e.intValue;
        arg.floatValue = e.floatValue;
        arg.text = e.text;
        return SendOperation(target, op, arg);
    });
    // An operation is checked by name alone, so each argument type is tried: one registered just
    // for Int fails on None and passes on Int. Passing does not prove that an event's own argument
    // type fits. The registry is asked at the time of the check, so operations registered after
    // this call count too.
    AnimationEvents::SetOperationCheck([](std::string_view op) {
        auto& reg = ContentRegistry::Instance();
        for (OpArgType t : {OpArgType::None, OpArgType::Int, OpArgType::Float, OpArgType::Text})
            if (reg.HasOperation(op, t)) return true;
        return false;
    });
}

}  // namespace

void RegisterPlatformKinds() {
    RegisterContentLibraries();
    RegisterSoundAssets();
    RegisterAnimatedProperties();
    RegisterAnimationEvents();
    RegisterKinds<SpriteRenderer, Camera, Animator, Animation, Canvas, RectTransform, Image, Text, Button,
                  ScrollRect, VirtualFingerTarget, BoxCollider2D, CircleCollider2D, AudioSource,
                  ParticleSystem, ParticleSystemRenderer>();
}

}  // namespace dm
