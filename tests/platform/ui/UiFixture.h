#pragma once
// Small UI scenes built in code, and a control that writes down the pointer events it receives.

#include <string>
#include <vector>

#include "platform/input/Input.h"
#include "platform/scene/World.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Ui.h"

namespace dm::test {

// Records "enter A", "exit A", "down A", "up A", "click A", "drag A" into a shared log.
class PointerProbe final : public Behaviour,
                           public IPointerEnterHandler,
                           public IPointerExitHandler,
                           public IPointerDownHandler,
                           public IPointerUpHandler,
                           public IPointerClickHandler {
    DM_KIND(PointerProbe)
public:
    std::vector<std::string>* log = nullptr;
    void OnPointerEnter(const PointerEventData&) override { Write("enter"); }
    void OnPointerExit(const PointerEventData&) override { Write("exit"); }
    void OnPointerDown(const PointerEventData&) override { Write("down"); }
    void OnPointerUp(const PointerEventData&) override { Write("up"); }
    void OnPointerClick(const PointerEventData&) override { Write("click"); }

private:
    void Write(const char* what) {
        if (log) log->push_back(std::string(what) + " " + object().name);
    }
};

struct UiScene {
    World world;
    SceneObject* canvas = nullptr;
    std::vector<std::string> log;

    explicit UiScene(int screenW = 1280, int screenH = 720, RenderMode mode = RenderMode::Overlay) {
        world.Service<UiSystem>().SetScreenSize(screenW, screenH);
        canvas = world.CreateObject("Canvas");
        canvas->AddComponent<Canvas>()->renderMode = mode;
    }
    UiSystem& ui() { return world.Service<UiSystem>(); }
    Input& input() { return world.Service<Input>(); }

    // A rect in canvas units, y up from the parent's bottom-left corner, with its pivot at the
    // bottom-left; an image on it unless told otherwise.
    SceneObject* Rect(const std::string& name, float x, float y, float w, float h,
                      SceneObject* parent = nullptr, bool image = true) {
        SceneObject* o = world.CreateObject(name, parent ? parent : canvas);
        auto* rt = o->AddComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = {0, 0};
        rt->pivot = {0, 0};
        rt->anchoredPosition = {x, y};
        rt->sizeDelta = {w, h};
        if (image) o->AddComponent<Image>();
        return o;
    }
    // The same, with a probe that logs its pointer events.
    SceneObject* Control(const std::string& name, float x, float y, float w, float h,
                         SceneObject* parent = nullptr) {
        SceneObject* o = Rect(name, x, y, w, h, parent);
        o->AddComponent<PointerProbe>()->log = &log;
        return o;
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            world.StepFixed();
    }
    std::vector<std::string> TakeLog() {
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }
};

using Events = std::vector<std::string>;

}  // namespace dm::test
