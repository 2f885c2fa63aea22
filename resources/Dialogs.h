#pragma once

#include <span>

#include "platform/base/Result.h"
#include "platform/ui/resources/DialogTemplate.h"
#include "platform/ui/resources/ResourceRegistry.h"

namespace resources {

// Every dialog template of resources/dialogs/ (one file D<id>.cpp each), in order of id.
std::span<const ui::DialogTemplate* const> DialogTemplates();

// Adds every template to the registry; fails on the first id the registry already holds.
[[nodiscard]] plat::Status RegisterDialogs(ui::ResourceRegistry& registry);

}  // namespace resources
