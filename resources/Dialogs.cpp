/*
 * Gathers the dialog templates, which are defined one to a file, into a single table of pointers,
 * and adds them one by one to the resource registry. The declarations make the templates known
 * here, and the table decides which of them are listed and registered.
 */
#include "resources/Dialogs.h"

namespace resources {

// The templates, each defined in its own file of resources/dialogs/.
extern const ui::DialogTemplate kDialog10000;
// The declarations need the extern: a const object at namespace scope is otherwise local to its
// file, and the linker would not find the template. A declaration alone registers nothing; a
// template that is missing from kDialogs below still builds, but its dialog never reaches the
// registry through RegisterDialogs.
extern const ui::DialogTemplate kDialog11000;
extern const ui::DialogTemplate kDialog12000;
extern const ui::DialogTemplate kDialog13000;
extern const ui::DialogTemplate kDialog14000;
extern const ui::DialogTemplate kDialog15000;
extern const ui::DialogTemplate kDialog16000;
extern const ui::DialogTemplate kDialog17000;
extern const ui::DialogTemplate kDialog18000;
extern const ui::DialogTemplate kDialog19000;
extern const ui::DialogTemplate kDialog20000;
extern const ui::DialogTemplate kDialog20100;
extern const ui::DialogTemplate kDialog20200;
extern const ui::DialogTemplate kDialog20300;
extern const ui::DialogTemplate kDialog20400;
extern const ui::DialogTemplate kDialog20500;
extern const ui::DialogTemplate kDialog20600;
extern const ui::DialogTemplate kDialog20700;
extern const ui::DialogTemplate kDialog20800;
extern const ui::DialogTemplate kDialog20900;
extern const ui::DialogTemplate kDialog21000;
extern const ui::DialogTemplate kDialog21100;
extern const ui::DialogTemplate kDialog21200;
extern const ui::DialogTemplate kDialog21300;
extern const ui::DialogTemplate kDialog21400;
extern const ui::DialogTemplate kDialog21500;
extern const ui::DialogTemplate kDialog21600;
extern const ui::DialogTemplate kDialog21700;
extern const ui::DialogTemplate kDialog21800;
extern const ui::DialogTemplate kDialog21900;
extern const ui::DialogTemplate kDialog22000;
extern const ui::DialogTemplate kDialog22100;
extern const ui::DialogTemplate kDialog22200;
extern const ui::DialogTemplate kDialog22300;
extern const ui::DialogTemplate kDialog22400;
// Ids mostly step by 100, but not without exception: this one lies halfway, and some hundreds,
// such as 22600, have no template. Code must not work out an id from a position in the table.
extern const ui::DialogTemplate kDialog22450;
extern const ui::DialogTemplate kDialog22500;
extern const ui::DialogTemplate kDialog22700;
extern const ui::DialogTemplate kDialog22900;
extern const ui::DialogTemplate kDialog23000;
extern const ui::DialogTemplate kDialog23100;
extern const ui::DialogTemplate kDialog23200;
extern const ui::DialogTemplate kDialog23300;
extern const ui::DialogTemplate kDialog23500;
extern const ui::DialogTemplate kDialog23600;
extern const ui::DialogTemplate kDialog23800;
extern const ui::DialogTemplate kDialog23900;
extern const ui::DialogTemplate kDialog24000;
extern const ui::DialogTemplate kDialog24100;

namespace {

// A new template file adds its line here, in order of id.
constexpr const ui::DialogTemplate* kDialogs[] = {
    &kDialog10000, &kDialog11000, &kDialog12000, &kDialog13000, &kDialog14000, &kDialog15000,
    &kDialog16000, &kDialog17000, &kDialog18000, &kDialog19000, &kDialog20000, &kDialog20100,
    &kDialog20200, &kDialog20300, &kDialog20400, &kDialog20500, &kDialog20600, &kDialog20700,
    &kDialog20800, &kDialog20900, &kDialog21000, &kDialog21100, &kDialog21200, &kDialog21300,
    &kDialog21400, &kDialog21500, &kDialog21600, &kDialog21700, &kDialog21800, &kDialog21900,
    &kDialog22000, &kDialog22100, &kDialog22200, &kDialog22300, &kDialog22400, &kDialog22450,
    &kDialog22500, &kDialog22700, &kDialog22900, &kDialog23000, &kDialog23100, &kDialog23200,
    &kDialog23300, &kDialog23500, &kDialog23600, &kDialog23800, &kDialog23900, &kDialog24000,
    &kDialog24100,
};

}  // namespace

// The span views the static table, so it stays valid for the whole run and the caller has nothing
// to free.
std::span<const ui::DialogTemplate* const> DialogTemplates() {
    return kDialogs;
}

plat::Status RegisterDialogs(ui::ResourceRegistry& registry) {
    for (const ui::DialogTemplate* dialog : kDialogs) {
        // The first refusal ends the loop and its status goes to the caller. Templates added
        // before it stay in the registry, and those after it are not tried.
        if (plat::Status added = registry.Add(*dialog); !added.ok()) {
            return added;
        }
    }
    return plat::Status::Ok();
}

}  // namespace resources
