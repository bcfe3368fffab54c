/*
 * Compares this frame's touches with the fingers known from earlier frames and calls the matching
 * handlers on UI objects. Process brings the layout up to date, then sends each touch through
 * Begin or Move, and through End when it lifts; fingers missing from the list are ended as
 * cancelled. Targets are kept as handles and looked up again before use, because a handler may
 * destroy objects. The finger counts in entered_ are shared by the pointers and pair the enters
 * with the exits.
 */
#include "platform/ui/EventSystem.h"

#include <algorithm>

namespace dm {

namespace {

uint64_t Key(Handle h) {
    // Index 3 with generation 2 becomes 0x0000000300000002, so a new generation in the same slot
    // gets a new key.
    return static_cast<uint64_t>(h.index) << 32 | h.generation;
}

SceneObject* ObjectOf(Handle h) {
    return static_cast<SceneObject*>(EntityTable::Get(h));
}

bool Live(Component* c) {
    // A component that is not a Behaviour has no enabled state to ask for, so its object's
    // activity decides.
    auto* b = dynamic_cast<Behaviour*>(c);
    return b ? b->isActiveAndEnabled() : c->object().activeInHierarchy();
}

// Calls fn on every handler of kind I on obj. Handlers are gathered first: a handler may add or
// destroy components and objects.
template <class I, class F>
void Send(SceneObject* obj, bool onlyLive, F fn) {
    if (!obj) return;
    std::vector<Handle> found;
    for (auto& c : obj->components())
        if (dynamic_cast<I*>(c.get())) found.push_back(c->handle());
    for (Handle h : found) {
        auto* c = static_cast<Component*>(EntityTable::Get(h));
        // Tested just before the call, since an earlier handler in this loop may have destroyed or
        // disabled this one.
        if (!c || (onlyLive && !Live(c))) continue;
        fn(*dynamic_cast<I*>(c));
    }
}

// The nearest object at or above obj with a live handler of kind I.
template <class I>
SceneObject* HandlerAbove(SceneObject* obj) {
    for (SceneObject* o = obj; o; o = o->parent())
        for (auto& c : o->components())
            if (dynamic_cast<I*>(c.get()) && Live(c.get())) return o;
    return nullptr;
}

Handle HandleOf(SceneObject* o) {
    return o ? o->handle() : Handle{};
}

}  // namespace

EventSystem::EventSystem(World& w) : world_(w), ui_(w.Service<UiSystem>()), input_(w.Service<Input>()) {
    // Made after the UI and the input, so its hook runs after theirs in the input phase.
    world_.AddHook(this);
}

EventSystem::~EventSystem() {
    world_.RemoveHook(this);
}

void EventSystem::RunPhase(FramePhase phase) {
    if (phase == FramePhase::Input) Process();
}

float EventSystem::Threshold() const {
    // On a screen 1080 pixels high the default of 10 becomes 15 pixels.
    return dragThreshold * static_cast<float>(ui_.screenHeight()) / 720.0f;
}

SceneObject* EventSystem::HoveredBy(int fingerId) const {
    auto it = pointers_.find(fingerId);
    if (it == pointers_.end()) return nullptr;
    for (Handle h : it->second.hovered)
        if (SceneObject* o = ObjectOf(h)) return o;
    return nullptr;
}

void EventSystem::Process() {
    // Known pointers keep this going without touches, so that fingers that vanished are still
    // ended below.
    if (input_.touches().empty() && input_.scrolls().empty() && pointers_.empty()) return;
    // Raycast answers from the last layout, so it must be current before the first hit test.
    ui_.EnsureLayout();
    for (auto& [id, p] : pointers_)
        p.seen = false;
    // A copy: handlers may feed new fingers (the autoplay player), which show from the next frame.
    touches_ = input_.touches();
    for (const Touch& t : touches_) {
        auto it = pointers_.find(t.fingerId);
        if (t.phase == TouchPhase::Began && it != pointers_.end()) {
            End(it->second, t, true);  // a finger id reused before its end was seen
            pointers_.erase(it);
            it = pointers_.end();
        }
        bool ending = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        if (it == pointers_.end()) {
            // A finger first heard of as it ends never pressed anything, so there is nothing to
            // undo.
            if (ending) continue;
            // Reached for other phases than Began too: a finger first seen while moving starts a
            // press where it is.
            it = pointers_.emplace(t.fingerId, Pointer{}).first;
            Begin(it->second, t);
        } else {
            // A lifting finger is moved first, so End judges the click by what lies under the
            // final position.
            Move(it->second, t);
        }
        it->second.seen = true;
        if (ending) {
            End(it->second, t, t.phase == TouchPhase::Canceled);
            pointers_.erase(t.fingerId);
        }
    }
    // Collected first, because End runs handlers and the erase would upset the loop over the
    // table.
    std::vector<int> gone;
    for (auto& [id, p] : pointers_)
        if (!p.seen) gone.push_back(id);
    // In finger order, not the table's: a replay must see the same exits in the same order.
    std::sort(gone.begin(), gone.end());
    for (int id : gone) {
        End(pointers_[id], Touch{}, true);
        pointers_.erase(id);
    }

    for (const ScrollInput& s : input_.scrolls()) {
        PointerEventData e;
        // The wheel has no Pointer record; -1 marks its events, and scrolling changes no hover or
        // press.
        e.pointerId = -1;
        e.position = s.position;
        e.scrollDelta = s.delta;
        SceneObject* hit = ui_.Raycast(s.position);
        e.pointerEnter = hit;
        Send<IScrollHandler>(HandlerAbove<IScrollHandler>(hit), true,
                             [&](IScrollHandler& h) { h.OnScroll(e); });
    }
}

void EventSystem::Begin(Pointer& p, const Touch& t) {
    p.data = {};
    p.data.pointerId = t.fingerId;
    p.data.position = p.data.pressPosition = t.position;
    SceneObject* hit = ui_.Raycast(t.position);
    p.data.pointerEnter = hit;
    // Hover comes before the press, so a control hears its enter before its down.
    UpdateHover(p, hit);

    SceneObject* press = HandlerAbove<IPointerDownHandler>(hit);
    SceneObject* click = HandlerAbove<IPointerClickHandler>(hit);
    // With no down handler, the click handler's object counts as pressed. The down itself is still
    // sent just to a real down handler.
    p.press = HandleOf(press ? press : click);
    p.click = HandleOf(click);
    p.drag = HandleOf(HandlerAbove<IDragHandler>(hit));
    p.eligibleForClick = true;
    p.data.pointerPress = ObjectOf(p.press);
    PointerEventData e = p.data;
    Send<IPointerDownHandler>(press, true, [&](IPointerDownHandler& h) { h.OnPointerDown(e); });
}

void EventSystem::Move(Pointer& p, const Touch& t) {
    // Must come before the position is overwritten, since it is the step since the last frame.
    p.data.delta = t.position - p.data.position;
    p.data.position = t.position;
    SceneObject* hit = ui_.Raycast(t.position);
    p.data.pointerEnter = hit;
    UpdateHover(p, hit);

    SceneObject* drag = ObjectOf(p.drag);
    // Measured in a straight line from the landing point, not along the path: (6, 8) is a length
    // of 10 and starts a drag on a screen 720 high. Returning below the threshold does not end it.
    if (drag && !p.data.dragging && (p.data.position - p.data.pressPosition).Length() >= Threshold()) {
        p.data.dragging = true;
        PointerEventData e = p.data;
        Send<IBeginDragHandler>(drag, true, [&](IBeginDragHandler& h) { h.OnBeginDrag(e); });
        // Dragging a list cancels the press of the button the finger landed on.
        if (p.press && p.press != p.drag) {
            Send<IPointerUpHandler>(ObjectOf(p.press), false,
                                    [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
            p.press = {};
            p.data.pointerPress = nullptr;
            p.eligibleForClick = false;
        }
    }
    // The frame that starts the drag also sends its own step, but the movement before that frame
    // is not made up for.
    if (p.data.dragging && p.data.delta != Vec2{}) {
        PointerEventData e = p.data;
        Send<IDragHandler>(ObjectOf(p.drag), true, [&](IDragHandler& h) { h.OnDrag(e); });
    }
}

void EventSystem::End(Pointer& p, const Touch&, bool canceled) {
    // The position is the one from the last Begin or Move; the touch passed in is not read, which
    // is why an empty one will do for a vanished finger.
    PointerEventData e = p.data;
    SceneObject* press = ObjectOf(p.press);
    Send<IPointerUpHandler>(press, false, [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
    if (!canceled && p.eligibleForClick && p.click) {
        // Compared by click handler, not by graphic: landing on a button's label and lifting over
        // its background still clicks.
        SceneObject* over =
            HandlerAbove<IPointerClickHandler>(ObjectOf(p.hovered.empty() ? Handle{} : p.hovered.front()));
        if (over && over->handle() == p.click)
            Send<IPointerClickHandler>(over, true, [&](IPointerClickHandler& h) { h.OnPointerClick(e); });
    }
    if (p.data.dragging)
        Send<IEndDragHandler>(ObjectOf(p.drag), false, [&](IEndDragHandler& h) { h.OnEndDrag(e); });
    p.press = p.click = p.drag = {};
    ExitAll(p);
}

void EventSystem::UpdateHover(Pointer& p, SceneObject* hit) {
    // The same front object is taken to mean the same chain, which spares a resting finger the
    // work.
    if (!p.hovered.empty() && hit && p.hovered.front() == hit->handle()) return;
    std::vector<Handle> chain;
    for (SceneObject* o = hit; o; o = o->parent())
        chain.push_back(o->handle());
    std::vector<Handle> old = std::move(p.hovered);
    // Stored before handlers run, so HoveredBy already gives the new state to them. Moving from C
    // to its sibling D under B exits C and enters D; B is in both chains and hears nothing.
    p.hovered = chain;
    PointerEventData e = p.data;
    for (Handle h : old)
        if (std::find(chain.begin(), chain.end(), h) == chain.end()) Exit(h, e);
    for (Handle h : chain)
        if (std::find(old.begin(), old.end(), h) == old.end())
            if (SceneObject* o = ObjectOf(h)) Enter(*o, e);
}

void EventSystem::ExitAll(Pointer& p) {
    std::vector<Handle> old = std::move(p.hovered);
    p.hovered.clear();
    PointerEventData e = p.data;
    for (Handle h : old)
        Exit(h, e);
}

void EventSystem::Enter(SceneObject& o, const PointerEventData& e) {
    Entered& en = entered_[Key(o.handle())];
    // The first finger finds 0 and goes on; a second one just raises the count.
    if (en.fingers++ > 0) return;
    for (auto& c : o.components())
        if (dynamic_cast<IPointerEnterHandler*>(c.get()) || dynamic_cast<IPointerExitHandler*>(c.get()))
            if (Live(c.get())) en.handlers.push_back(c->handle());
    std::vector<Handle> handlers = en.handlers;
    for (Handle h : handlers)
        if (auto* c = static_cast<Component*>(EntityTable::Get(h)))
            if (auto* i = dynamic_cast<IPointerEnterHandler*>(c)) i->OnPointerEnter(e);
}

void EventSystem::Exit(Handle o, const PointerEventData& e) {
    auto it = entered_.find(Key(o));
    if (it == entered_.end()) return;
    if (--it->second.fingers > 0) return;
    // The handlers are taken out and the entry erased before the calls, so a handler that runs
    // code touching entered_ finds the object already left.
    std::vector<Handle> handlers = std::move(it->second.handlers);
    entered_.erase(it);
    for (Handle h : handlers)
        if (auto* c = static_cast<Component*>(EntityTable::Get(h)))
            if (auto* i = dynamic_cast<IPointerExitHandler*>(c)) i->OnPointerExit(e);
}

}  // namespace dm
