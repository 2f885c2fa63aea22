#pragma once

#include <map>

#include "platform/base/Result.h"
#include "platform/ui/resources/DialogTemplate.h"

namespace ui {

// Dialog templates by id. The compiled-in resources register theirs at start-up; tests register
// their own. The registry keeps a copy of the template, whose texts and control table must
// outlive it.
class ResourceRegistry {
public:
    // Refuses a second template with an id already registered.
    plat::Status Add(const DialogTemplate& dialog);
    // Null when no template has that id.
    const DialogTemplate* Find(int id) const;

private:
    std::map<int, DialogTemplate> m_dialogs;
};

}  // namespace ui
