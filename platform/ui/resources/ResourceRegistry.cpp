/*
 * Stores dialog templates by id and hands out pointers to the stored copies.
 */
#include "platform/ui/resources/ResourceRegistry.h"

#include <string>

namespace ui {

plat::Status ResourceRegistry::Add(const DialogTemplate& dialog) {
    // On a duplicate id emplace changes nothing, so the first template stays.
    if (!m_dialogs.emplace(dialog.id, dialog).second) {
        return plat::Error{0,
                           "dialog template " + std::to_string(dialog.id) + " is registered twice"};
    }
    return plat::Status::Ok();
}

const DialogTemplate* ResourceRegistry::Find(int id) const {
    const auto it = m_dialogs.find(id);
    // Later additions do not move map entries, so the pointer stays valid.
    return it == m_dialogs.end() ? nullptr : &it->second;
}

}  // namespace ui
