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

void RegisterPhysics() {
    Kind<BoxCollider2D>()
        .Field("size", &BoxCollider2D::size)
        .Field("offset", &Collider2D::offset)
        .Field("isTrigger", &Collider2D::isTrigger);
    Kind<CircleCollider2D>()
        .Field("radius", &CircleCollider2D::radius)
        .Field("offset", &Collider2D::offset)
        .Field("isTrigger", &Collider2D::isTrigger);
}

void RegisterAudio() {
    // A sound is synthesised from its recipe or score when its file is first named.
    AssetKind<AudioClip>("sound", "audio", [](const Json& j, ReadContext& cx) -> std::shared_ptr<AudioClip> {
        AudioClipResult r = SynthesizeAudioJson(std::string(cx.assetName()), "", j);
        if (r.error) {
            cx.Error(r.error->path, r.error->message);
            return nullptr;
        }
        return std::shared_ptr<AudioClip>(std::move(r.clip));
    });
    // The loader keeps every asset for the whole run, so the channel may hold the clip by address.
    using ClipPtr = std::shared_ptr<const AudioClip>;
    Kind<AudioSource>()
        .Property<ClipPtr>("clip", [](AudioSource& s, ClipPtr c) { s.SetClip(c.get()); })
        .Property<bool>("loop", [](AudioSource& s, bool v) { s.SetLoop(v); })
        .Property<bool>("mute", [](AudioSource& s, bool v) { s.SetMute(v); })
        .Property<float>("volume", [](AudioSource& s, float v) { s.SetVolume(v); })
        .Op("Play", &AudioSource::Play)
        .Op("Stop", &AudioSource::Stop);
}

void RegisterParticles() {
    Kind<ParticleSystem>()
        .Field("duration", &ParticleSystem::duration)
        .Field("looping", &ParticleSystem::looping)
        .Field("playOnAwake", &ParticleSystem::playOnAwake)
        .Field("rateOverTime", &ParticleSystem::rateOverTime)
        .Field("startLifetime", &ParticleSystem::startLifetime)
        .Field("startSpeed", &ParticleSystem::startSpeed)
        .Field("startSize", &ParticleSystem::startSize)
        .Field("endSizeFactor", &ParticleSystem::endSizeFactor)
        .Field("startColor", &ParticleSystem::startColor)
        .Field("endColor", &ParticleSystem::endColor)
        .Field("direction", &ParticleSystem::direction)
        .Field("spread", &ParticleSystem::spread)
        .Field("radius", &ParticleSystem::radius)
        .Field("gravity", &ParticleSystem::gravity)
        .Field("maxParticles", &ParticleSystem::maxParticles)
        .Field("collision", &ParticleSystem::collision)
        .Mask("collidesWith", &ParticleSystem::collidesWith)
        .Field("killOnCollision", &ParticleSystem::killOnCollision)
        .Field("bounce", &ParticleSystem::bounce)
        .Property<std::vector<Vec2>>("bursts",
                                     [](ParticleSystem& p, std::vector<Vec2> b) {
                                         p.bursts.clear();
                                         for (Vec2 v : b)
                                             p.bursts.push_back({v.x, static_cast<int>(v.y)});
                                     })
        .Op("Play", &ParticleSystem::Play)
        .Op("Stop", &ParticleSystem::Stop);
    Kind<ParticleSystemRenderer>()
        .Field("sortingOrder", &ParticleSystemRenderer::sortingOrder)
        .Field("sprite", &ParticleSystemRenderer::sprite);
}

void RegisterUi() {
    RegisterEnum<RenderMode>("RenderMode",
                             {{"Overlay", RenderMode::Overlay}, {"Camera", RenderMode::Camera}});
    RegisterEnum<ScaleMode>("ScaleMode", {{"ConstantPixelSize", ScaleMode::ConstantPixelSize},
                                          {"ScaleWithScreenSize", ScaleMode::ScaleWithScreenSize}});
    RegisterEnum<ScreenMatchMode>("ScreenMatchMode",
                                  {{"MatchWidthOrHeight", ScreenMatchMode::MatchWidthOrHeight},
                                   {"Expand", ScreenMatchMode::Expand},
                                   {"Shrink", ScreenMatchMode::Shrink}});
    RegisterEnum<TextAnchor>("TextAnchor", {{"UpperLeft", TextAnchor::UpperLeft},
                                            {"UpperCenter", TextAnchor::UpperCenter},
                                            {"UpperRight", TextAnchor::UpperRight},
                                            {"MiddleLeft", TextAnchor::MiddleLeft},
                                            {"MiddleCenter", TextAnchor::MiddleCenter},
                                            {"MiddleRight", TextAnchor::MiddleRight},
                                            {"LowerLeft", TextAnchor::LowerLeft},
                                            {"LowerCenter", TextAnchor::LowerCenter},
                                            {"LowerRight", TextAnchor::LowerRight}});
    Kind<Canvas>()
        .Field("renderMode", &Canvas::renderMode)
        .Field("sortingOrder", &Canvas::sortingOrder)
        .Field("scaleMode", &Canvas::scaleMode)
        .Field("referenceResolution", &Canvas::referenceResolution)
        .Field("screenMatchMode", &Canvas::screenMatchMode)
        .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .Field("constantScaleFactor", &Canvas::constantScaleFactor);
    Kind<RectTransform>()
        .Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("pivot", &RectTransform::pivot)
        .Field("anchoredPosition", &RectTransform::anchoredPosition)
        .Field("sizeDelta", &RectTransform::sizeDelta);
    Kind<Image>()
        .Field("sprite", &Image::sprite)
        .Field("color", &Graphic::color)
        .Field("raycastTarget", &Graphic::raycastTarget)
        .Field("fillAmount", &Image::fillAmount);
    Kind<Text>()
        .Field("color", &Graphic::color)
        .Field("raycastTarget", &Graphic::raycastTarget)
        .Field("text", &Text::text)
        .Field("fontSize", &Text::fontSize)
        .Field("alignment", &Text::alignment);
    Kind<Button>()
        .Field("interactable", &Button::interactable)
        .Field("targetGraphic", &Button::targetGraphic)
        .Field("normalColor", &Button::normalColor)
        .Property<std::vector<Binding>>("onClick", [](Button& b, std::vector<Binding> calls) {
            for (Binding& c : calls)
                b.onClick.Add([c = std::move(c)] { c.Invoke(); });
        });
    Kind<ScrollRect>()
        .Field("content", &ScrollRect::content)
        .Field("viewport", &ScrollRect::viewport)
        .Field("horizontal", &ScrollRect::horizontal)
        .Field("vertical", &ScrollRect::vertical)
        .Field("scrollSensitivity", &ScrollRect::scrollSensitivity);
    // The game names the roles (RegisterEnum<ControlRole>).
    Kind<VirtualFingerTarget>().Field("role", &VirtualFingerTarget::role);
}

void RegisterRendering() {
    Kind<SpriteRenderer>()
        .Field("sprite", &SpriteRenderer::sprite)
        .Field("color", &SpriteRenderer::color)
        .Field("sortingOrder", &SpriteRenderer::sortingOrder)
        .Field("flipX", &SpriteRenderer::flipX)
        .Field("flipY", &SpriteRenderer::flipY);
    Kind<Camera>()
        .Field("orthographicSize", &Camera::orthographicSize)
        .Field("backgroundColor", &Camera::backgroundColor);
    // Clips key a renderer's sprite by name, and may fade it.
    AnimatedProperty sprite;
    sprite.setText = [](Component& c, std::string_view name) {
        static_cast<SpriteRenderer&>(c).sprite = LoadedSprites().Find(name);
    };
    sprite.getText = [](const Component& c) {
        const Sprite* s = static_cast<const SpriteRenderer&>(c).sprite;
        return s ? s->name : std::string();
    };
    AnimatedProperties::Register("SpriteRenderer", "sprite", sprite);
    AnimatedProperty alpha;
    alpha.setNumber = [](Component& c, float a) { static_cast<SpriteRenderer&>(c).color.a = a; };
    alpha.getNumber = [](const Component& c) { return static_cast<const SpriteRenderer&>(c).color.a; };
    AnimatedProperties::Register("SpriteRenderer", "alpha", alpha);
}

void RegisterAnimation() {
    using ControllerPtr = std::shared_ptr<const AnimatorController>;
    Kind<Animator>()
        .Property<ControllerPtr>("controller",
                                 [](Animator& a, ControllerPtr c) { a.SetController(std::move(c)); })
        .Field("speed", &Animator::speed);
    using ClipPtr = std::shared_ptr<const AnimationClip>;
    Kind<Animation>()
        .Property<std::vector<ClipPtr>>("clips",
                                        [](Animation& a, std::vector<ClipPtr> clips) {
                                            for (auto& c : clips)
                                                a.AddClip(std::move(c));
                                        })
        .Property<ClipPtr>("clip",
                           [](Animation& a, ClipPtr c) {
                               a.AddClip(c);
                               a.clip = std::move(c);
                           })
        .Field("playAutomatically", &Animation::playAutomatically);
    // Animation events call the operations that content files may bind.
    AnimationEvents::SetInvoker([](SceneObject& target, std::string_view op, const EventArgument& e) {
        OpArg arg;
        arg.type = e.type == EventArgument::Type::Int     ? OpArgType::Int
                   : e.type == EventArgument::Type::Float ? OpArgType::Float
                   : e.type == EventArgument::Type::Text  ? OpArgType::Text
                                                          : OpArgType::None;
        arg.intValue = e.intValue;
        arg.floatValue = e.floatValue;
        arg.text = e.text;
        return SendOperation(target, op, arg);
    });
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
    RegisterRendering();
    RegisterAnimation();
    RegisterUi();
    RegisterPhysics();
    RegisterAudio();
    RegisterParticles();
}

}  // namespace dm
