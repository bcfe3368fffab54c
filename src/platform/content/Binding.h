#pragma once
// Bindable operations: a call of a named operation of a kind, resolved when its file loads and
// invoked later (a button's click, an animation event). Kinds declare their operations in their
// Describe (ContentRegistry.h).

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/scene/Object.h"

namespace dm {

enum class OpArgType { None, Int, Float, Text, Object };
std::string_view OpArgTypeName(OpArgType t);

struct OpArg {
    OpArgType type = OpArgType::None;
    int intValue = 0;
    float floatValue = 0;
    std::string text;
    Ref<SceneObject> object;
};

struct OpInfo {
    std::string name;
    OpArgType arg = OpArgType::None;
    std::function<void(Component&, const OpArg&)> call;
};

// A call of a named operation on one component. Copies made by cloning point into the copy.
class Binding {
public:
    Binding() = default;
    // For bindings made in code: the first component on target whose kind has the operation.
    static Binding To(SceneObject& target, std::string_view op, OpArg arg = {});
    static Binding To(Component& target, std::string_view op, OpArg arg = {});

    // Calls the operation; false when the target is gone or the binding is empty.
    bool Invoke() const;
    explicit operator bool() const { return op_ && target_; }
    std::string_view operation() const { return op_ ? std::string_view(op_->name) : std::string_view{}; }
    Component* target() const { return target_.get(); }
    const OpArg& argument() const { return arg_; }

private:
    friend struct BindingCodec;
    Ref<Component> target_;
    std::shared_ptr<const OpInfo> op_;
    OpArg arg_;
};

// Calls the operation on every component of obj whose kind has it, as animation events do.
// False when none has it.
bool SendOperation(SceneObject& obj, std::string_view op, const OpArg& arg = {});

}  // namespace dm
