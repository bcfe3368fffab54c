#include "platform/content/Binding.h"

#include "platform/content/ContentRegistry.h"

namespace dm {

std::string_view OpArgTypeName(OpArgType t) {
    switch (t) {
        case OpArgType::None:
            return "no argument";
        case OpArgType::Int:
            return "an integer";
        case OpArgType::Float:
            return "a number";
        case OpArgType::Text:
            return "a text";
        case OpArgType::Object:
            return "an object";
    }
    return "?";
}

Binding Binding::To(Component& target, std::string_view op, OpArg arg) {
    Binding b;
    if (const KindInfo* k = ContentRegistry::Instance().KindOf(target))
        if (auto info = k->FindOp(op)) {
            b.target_ = &target;
            b.op_ = std::move(info);
            arg.type = b.op_->arg;
            b.arg_ = std::move(arg);
        }
    return b;
}

Binding Binding::To(SceneObject& target, std::string_view op, OpArg arg) {
    for (auto& c : target.components()) {
        Binding b = To(*c, op, arg);
        if (b) return b;
    }
    return {};
}

bool Binding::Invoke() const {
    Component* c = target_.get();
    if (!c || !op_) return false;
    // The call may destroy the binding's owner; keep what it needs alive for the call.
    auto op = op_;
    OpArg arg = arg_;
    op->call(*c, arg);
    return true;
}

bool SendOperation(SceneObject& obj, std::string_view op, const OpArg& arg) {
    bool any = false;
    // Collect first: an operation may add or remove components of this object.
    std::vector<std::pair<Ref<Component>, std::shared_ptr<const OpInfo>>> calls;
    for (auto& c : obj.components())
        if (const KindInfo* k = ContentRegistry::Instance().KindOf(*c))
            if (auto info = k->FindOp(op)) calls.emplace_back(Ref<Component>(c.get()), std::move(info));
    for (auto& [ref, info] : calls)
        if (Component* c = ref.get()) {
            OpArg a = arg;
            // An event written with a whole number may call an operation that takes a real one.
            if (arg.type == OpArgType::Int && info->arg == OpArgType::Float)
                a.floatValue = static_cast<float>(arg.intValue);
            a.type = info->arg;
            info->call(*c, a);
            any = true;
        }
    return any;
}

}  // namespace dm
