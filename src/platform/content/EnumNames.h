#pragma once
// How content files spell an enum: by member name, declared once beside the enum as a function
// NamesOf(E) that the loader finds through the enum's type (see ContentRegistry.h):
//
//   enum class TypeControl { GlideController, DefaultController };
//   inline EnumNames<TypeControl> NamesOf(TypeControl) {
//       return {"TypeControl", {{"GlideController", TypeControl::GlideController},
//                               {"DefaultController", TypeControl::DefaultController}}};
//   }

#include <string_view>
#include <utility>
#include <vector>

namespace dm {

template <class E>
struct EnumNames {
    std::string_view type;  // as errors name it
    std::vector<std::pair<std::string_view, E>> members;
};

}  // namespace dm
