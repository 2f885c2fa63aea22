#pragma once

#include <span>

#include "platform/ui/base/Geometry.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/core/WindowSystem.h"

// What the applications that show windings beside their symbols share: the tap changer of each
// winding with its actual tap, the choice of that tap by a touch, and the second-side toggle.
// User-interface thread only.

// Winding w is used, one of the pair shown, and has a tap changer.
[[nodiscard]] bool ShowsTapChanger(int w);

// Places the tap-changer picture and name of a winding beside its symbol.
using PlaceWindingStatusFn = void (*)(int w, std::span<ui::Static* const> pictures,
                                      std::span<ui::Window* const> labels);
// The tap-changer picture and name of every winding that shows one, placed by `place`; the
// others hidden.
void ShowTapChangers(std::span<ui::Static, 3> pictures, std::span<ui::Static, 3> names,
                     PlaceWindingStatusFn place);
// Each winding's actual tap name in names[w].
void ShowActualTapNames(std::span<ui::Static, 3> names);

// The choice of winding w's actual tap; true when the operator chose one (it is then set and
// announced).
bool PickActualTap(ui::WindowSystem& system, int w);
// A touch on the tap changer of a winding that shows one (its picture and name, grown by the
// hit margins) opens the choice of its actual tap; true when the touch was there.
bool TouchActualTap(ui::WindowSystem& system, ui::Point p, std::span<const ui::Static, 3> pictures,
                    std::span<const ui::Static, 3> names);
// A touch on the shown second-side toggle, grown by `grow` (left, top, right, bottom), swaps the
// second side; true when the touch was there.
bool TouchSecondSide(ui::WindowSystem& system, ui::Point p, const ui::Static& toggle,
                     const ui::Rect& grow);
