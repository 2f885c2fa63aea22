#pragma once

#include <span>

#include "platform/ui/base/Colorref.h"
#include "platform/ui/base/Geometry.h"
#include "shell/graph/WindingLayout.h"

namespace ui {
class Dc;
}

// A winding's symbol as drawn, for a dialog that marks it: its centre, the distance from the
// centre to the top terminal, the offsets of the lower terminals (half their distance apart and
// their height below the centre), the connection code it shows and whether it is shown large.
struct WindingSymbolShape {
    ui::Point centre;
    int size = 0;
    int halfWidth = 0;
    int lowerHeight = 0;
    int connection = 0;
    bool shown = false;
};

// What a dialog draws over winding w's symbol before its labels.
using WindingSymbolMark = void (*)(ui::Dc& dc, int w, const WindingSymbolShape& shape);

// The connection symbol of winding w (0..2) with its terminal labels and name, each phase's
// coil in colour[phase] (the measurement state of that phase), at the winding's place in the
// layout of the resistance and heat-run dialogs (`DrawWindingDiagram`) or of a ratio dialog's
// `table` (`DrawWindingDiagramTR`, with the dialog's own `mark` drawn before the labels). The
// symbol follows the connection as measured, the labels the definition's connection. The Dc is
// left as found.
void DrawWindingDiagram(ui::Dc& dc, int w, std::span<const ui::Colorref, 3> colour);
void DrawWindingDiagramTR(ui::Dc& dc, int w, std::span<const ui::Colorref, 3> colour,
                          WindingTable table = WindingTable::Ratio,
                          WindingSymbolMark mark = nullptr);
