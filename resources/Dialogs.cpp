#include "resources/Dialogs.h"

namespace resources {

// The templates, each defined in its own file of resources/dialogs/.
extern const ui::DialogTemplate kDialog900;
extern const ui::DialogTemplate kDialog10000;

namespace {

// A new template file adds its line here, in order of id.
constexpr const ui::DialogTemplate* kDialogs[] = {
    &kDialog900,
    &kDialog10000,
};

}  // namespace

std::span<const ui::DialogTemplate* const> DialogTemplates() {
    return kDialogs;
}

plat::Status RegisterDialogs(ui::ResourceRegistry& registry) {
    for (const ui::DialogTemplate* dialog : kDialogs) {
        if (plat::Status added = registry.Add(*dialog); !added.ok()) {
            return added;
        }
    }
    return plat::Status::Ok();
}

}  // namespace resources
