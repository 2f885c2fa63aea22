#pragma once

#include <span>

#include "platform/ui/base/Colorref.h"

namespace ui {
class Dc;
}

// The ratio dialogs' winding symbol at its place in the short-circuit-impedance dialog, with the
// short-circuit link drawn across the terminals of each shown winding of the second side.
void DrawWindingDiagramSCI(ui::Dc& dc, int w, std::span<const ui::Colorref, 3> colour);
