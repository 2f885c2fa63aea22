#pragma once

#include <array>
#include <span>

#include "platform/ui/base/Colorref.h"
#include "platform/ui/base/Geometry.h"

namespace ui {
class Dc;
class Static;
class Window;
}  // namespace ui

// Where the application dialogs show the windings of the device under test: winding 0 on the
// left, the second side (g_nSecondWinding) beside it, the third parked small to the lower
// right. These are the fixed layout tables, the placing of the controls around a symbol, the
// touch areas of the phases, and the measuring-cable picture of the resistance series mode.

// The three position tables: resistance and heat run (A), turns ratio (B), short-circuit
// impedance (C).
enum class WindingTable { Resistance = 0, Ratio = 1, Impedance = 2 };

// The symbol centre of winding w (0..2) in dialog pixels for the current second winding; the
// first winding's centre for any other w.
[[nodiscard]] ui::Point WindingCentre(WindingTable table, int w);

// The view of the active application.
[[nodiscard]] bool IsListView();
[[nodiscard]] bool IsCurveView();
[[nodiscard]] bool IsListOrCurveView();

// Side 0 is winding 0, any other side the second-side winding; -1 when it is not used.
[[nodiscard]] int WindingOfSide(int side);
// The winding of the opposite side; -1 when it is not used.
[[nodiscard]] int WindingOfOtherSide(int side);

// How many windings the resistance series mode measures in one loop, held to 1..3 whatever a
// file or the remote control stored, and their column offsets: -96, +96 for two, -192, 0, +192
// for three, zeros for one.
struct WindingColumns {
    int count = 1;
    std::array<int, 3> offsets{};
};
[[nodiscard]] WindingColumns GetWindingColumnOffsets();

// Moves the name labels of winding w (a[w], b[w] above the symbol, c[w] below them). Missing
// controls (null, or spans too short) are skipped.
void PlaceWindingLabels(int w, std::span<ui::Window* const> a, std::span<ui::Window* const> b,
                        std::span<ui::Window* const> c);
// Moves the three value fields of winding w around its symbol by its measured connection and
// sets their text alignment.
void PlaceConnectionControls(int w, std::span<ui::Window* const, 3> fields);
// Moves the state picture and label of winding w below its symbol (tables A, B and C with their
// rows 320, 210, 210) and shows the picture of its tap-changer state.
void PlaceWindingStatusWide(int w, std::span<ui::Static* const> pictures,
                            std::span<ui::Window* const> labels);
void PlaceWindingStatus(int w, std::span<ui::Static* const> pictures,
                        std::span<ui::Window* const> labels);
void PlaceWindingStatusAlt(int w, std::span<ui::Static* const> pictures,
                           std::span<ui::Window* const> labels);

// The bounding rectangle of the resistance-size symbol of winding w, shown or small.
[[nodiscard]] ui::Rect GetWindingSymbolRect(int w);
// The touch area of phase 0..2 of winding w for a measured connection 1..7; empty otherwise.
[[nodiscard]] ui::Rect GetWindingAreaRect(int w, int phase, int connection);

// The measuring cables of the resistance series mode: the current source, the current loop
// through the windings in series and each winding's pair of voltage clamps; colours[i] is the
// colour of winding i. The Dc is left as found.
void DrawCableConnectionDiagram(ui::Dc& dc, std::span<const ui::Colorref, 3> colours);
