#pragma once

#include <span>

#include "platform/ui/base/Colorref.h"

namespace ui {
class Dc;
}

// The connection symbol of winding w (0..2) with its terminal labels and name, each phase's
// coil in colour[phase] (the measurement state of that phase), at the winding's place in the
// layout of the resistance and heat-run dialogs (`DrawWindingDiagram`), the turns-ratio dialog
// (`DrawWindingDiagramTR`) and the short-circuit-impedance dialog (`DrawWindingDiagramSCI`,
// which adds the short-circuit link on the second side). The symbol follows the connection as
// measured, the labels the definition's connection. The Dc is left as found.
void DrawWindingDiagram(ui::Dc& dc, int w, std::span<const ui::Colorref, 3> colour);
void DrawWindingDiagramTR(ui::Dc& dc, int w, std::span<const ui::Colorref, 3> colour);
void DrawWindingDiagramSCI(ui::Dc& dc, int w, std::span<const ui::Colorref, 3> colour);
