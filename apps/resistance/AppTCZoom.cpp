// The tap changer test's zoom: a column of buttons for the Y axis of both views, and a row for
// the time axis of the single-transition view or the window of sequence positions of the
// all-transitions view.
#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

#include "apps/resistance/AppTC.h"
#include "apps/resistance/AppTCIds.h"
#include "foundation/ui/UiGlobals.h"
#include "shell/ProgramState.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/DutData.h"
#include "testrecord/SetupData.h"

namespace {

using enum tc_ids::TcZoomButton;

// Zoom levels run from 1 to this for both Y and time. Each step in halves the span, so level 4
// shows an eighth of the span at level 1.
constexpr int kTcMaxZoom = 4;
// The time axis of a capture.
constexpr float kTcCaptureSeconds = static_cast<float>(TC_POINTS) / TC_SAMPLE_RATE;
// The widths the position window takes, and how many positions a pan of each moves.
constexpr std::array<int, 8> kTcWindowWidths{1, 2, 4, 8, 16, 32, 64, 128};
constexpr std::array<std::pair<int, int>, 5> kTcPanSteps{
    {{8, 2}, {16, 4}, {32, 8}, {64, 16}, {128, 32}}};

// Only exact widths are looked up. The widths 1, 2 and 4 are not in the table and move by one
// position, while the listed ones move by a quarter of themselves.
int PanStep(int width) {
    const auto step = std::find_if(kTcPanSteps.begin(), kTcPanSteps.end(),
                                   [width](const auto& entry) { return entry.first == width; });
    return step != kTcPanSteps.end() ? step->second : 1;
}

// The window moved by `from` to `to`, shifted back inside [0, kTcCaptureSeconds].
std::pair<float, float> InsideCapture(float from, float to) {
    // The length is kept, so it must not exceed the capture, or the second shift would push the
    // start below zero again. A window from -1 to 3 becomes 0 to 4.
    if (from < 0.0f) {
        to -= from;
        from = 0.0f;
    }
    if (to > kTcCaptureSeconds) {
        from -= to - kTcCaptureSeconds;
        to = kTcCaptureSeconds;
    }
    return {from, to};
}

}  // namespace

// With n approachable taps the positions run from 0 to 2n - 3. For n = 5, positions 0 to 4 take
// the approachable taps in rising order and 5 to 7 fold back to 3, 2 and 1. Position 8, the right
// edge of a full window, folds to 0 and so names the first tap again; beyond that the index is
// negative and the label is empty.
std::wstring CAppTC::FormatPositionLabel(float value) {
    const CDutData& dut = *theDutData;
    const int w = theSetupData->GetTapControlWinding();
    const int n = dut.GetApproachableTapCount(w);
    int i = static_cast<int>(value);
    // Past the top the positions run back down: each is labelled with its from tap.
    if (i >= n) {
        i = 2 * n - i - 2;
    }
    // The index counts approachable taps only, so it is matched against `seen`, which advances
    // just on those, and not against the tap number.
    for (int tap = 0, seen = 0; i >= 0 && tap < dut.GetTapCount(w); ++tap) {
        if (dut.IsTapApproachable(w, tap) && seen++ == i) {
            return dut.GetTapName(w, tap);
        }
    }
    return {};
}

void CAppTC::ToggleZoomMode() {
    m_bZoomMode = m_bZoomMode != 0 ? 0 : 1;
    LayoutView();
    if (m_bZoomMode == 0) {
        return;
    }
    // Taken before ZoomY fixes the axis, because these two values are the range that auto goes
    // back to and the limits that later zooms and pans are tested against.
    m_fYDataMin = m_graph.GetYMin(0);
    m_fYDataMax = m_graph.GetYMax(0);
    ZoomY(TC_ZOOM_Y_AUTO);
    if (g_nViewMode == VIEW_CURVE) {
        ResetPositionWindow();
        ShowPositionWindow();
    } else {
        ZoomTime(TC_ZOOM_X_AUTO);
    }
    // ZoomY has already refreshed the buttons, but before the position window was rebuilt, so they
    // are set once more from the final state.
    UpdateZoomButtons();
}

void CAppTC::FixY(float low, float high) {
    CQMGraph& g = m_graph;
    g.SetYMinFixed(0, true);
    g.SetYMaxFixed(0, true);
    g.SetYMinValue(0, low);
    g.SetYMaxValue(0, high);
    g.RestoreYMin(0);
    g.RestoreYMax(0);
    g.RescaleAndDraw();
}

void CAppTC::FixTime(float low, float high) {
    CQMGraph& g = m_graph;
    g.SetXMinFixed(true);
    g.SetXMaxFixed(true);
    g.SetXMinValue(low);
    g.SetXMaxValue(high);
    g.RestoreXMin();
    g.RestoreXMax();
    g.RescaleAndDraw();
}

// The current window is read back from the graph on each press; only the level is counted here.
// Zooming in cuts a quarter of the span from both ends and zooming out adds half of it to both, so
// the two undo each other: 0 to 8 becomes 2 to 6, then 0 to 8 again.
void CAppTC::ZoomY(int controlId) {
    const float low = m_graph.GetYMin(0);
    const float high = m_graph.GetYMax(0);
    const float w = high - low;
    switch (controlId) {
        case TC_ZOOM_Y_AUTO:
            m_nYZoom = 1;
            FixY(m_fYDataMin, m_fYDataMax);
            break;
        case TC_ZOOM_Y_IN:
            if (m_nYZoom < kTcMaxZoom) {
                ++m_nYZoom;
                // Zoomed into the middle, or onto the edge of the data it would leave.
                if (low + w / 4 > m_fYDataMax) {
                    // A window panned far up may have its middle half wholly above the data. With
                    // data 0 to 10 and a window of 8 to 18, the new lower limit would be 10.5, so
                    // 5 to 10 is shown instead. The next branch mirrors this at the bottom.
                    FixY(m_fYDataMax - w / 2, m_fYDataMax);
                } else if (high - w / 4 < m_fYDataMin) {
                    FixY(m_fYDataMin, m_fYDataMin + w / 2);
                } else {
                    FixY(low + w / 4, high - w / 4);
                }
            }
            break;
        case TC_ZOOM_Y_OUT:
            if (m_nYZoom > 1) {
                --m_nYZoom;
                // Unlike the time axis, the result is not shifted back onto the data, so level 1
                // reached after a pan can differ from the auto range.
                FixY(low - w / 2, high + w / 2);
            }
            break;
        case TC_ZOOM_Y_UP:
            // A pan is refused once the moved window would start at or above the highest data
            // value. UpdateZoomButtons repeats this test and must change with it.
            if (low + w / 5 < m_fYDataMax) {
                FixY(low + w / 5, high + w / 5);
            }
            break;
        case TC_ZOOM_Y_DOWN:
            if (high - w / 5 > m_fYDataMin) {
                FixY(low - w / 5, high - w / 5);
            }
            break;
        default:
            return;
    }
    UpdateZoomButtons();
}

void CAppTC::ZoomTime(int controlId) {
    const float low = m_graph.GetXMin();
    const float high = m_graph.GetXMax();
    const float w = high - low;
    switch (controlId) {
        case TC_ZOOM_X_AUTO:
            m_nTimeZoom = 1;
            FixTime(0.0f, kTcCaptureSeconds);
            break;
        case TC_ZOOM_X_IN:
            if (m_nTimeZoom < kTcMaxZoom) {
                ++m_nTimeZoom;
                FixTime(low + w / 4, high - w / 4);
            }
            break;
        case TC_ZOOM_X_OUT:
            if (m_nTimeZoom > 1) {
                --m_nTimeZoom;
                // Growing about the middle can cross an edge of the capture. For a capture of
                // length T, a window of 0 to T/2 grows to -T/4 to 3T/4 and is shifted to 0 to T.
                // Above level 1 the doubled span still fits.
                const auto [from, to] = InsideCapture(low - w / 2, high + w / 2);
                FixTime(from, to);
            }
            break;
        case TC_ZOOM_X_BACK:
        case TC_ZOOM_X_ON: {
            const float shift = controlId == TC_ZOOM_X_BACK ? -w / 5 : w / 5;
            // Near an edge the pan is shortened, so that the window ends flush with the capture at
            // its full length.
            const auto [from, to] = InsideCapture(low + shift, high + shift);
            FixTime(from, to);
            break;
        }
        default:
            return;
    }
    UpdateZoomButtons();
}

// The sequence climbs over n approachable taps and comes back, n - 1 transitions each way. With
// fewer than two such taps the loop adds nothing. An empty window is the sign for nothing to zoom,
// which the other position methods test for.
void CAppTC::ResetPositionWindow() {
    m_lstPositions.clear();
    const int w = theSetupData->GetTapControlWinding();
    if (w < 0 || w > 2 || !theDutData->HasTapChanger(w)) {
        return;
    }
    const int n = theDutData->GetApproachableTapCount(w);
    m_nFirstPosition = 0;
    m_nLastPosition = 2 * n - 3;
    m_nPositionCount = 2 * n - 2;
    for (int x = m_nFirstPosition; x <= m_nLastPosition; ++x) {
        m_lstPositions.push_back(x);
    }
}

// The window is an unbroken rising run of positions between m_nFirstPosition and m_nLastPosition.
// Every step here adds or removes at the ends only, which keeps it so.
void CAppTC::ZoomPositions(int controlId) {
    std::deque<int>& window = m_lstPositions;
    const int width = static_cast<int>(window.size());
    // The end first, then the start, in turn.
    const auto resize = [&window, this](int target) {
        // Needs a window that is not empty and a target of at least 1. Shrinking 0 to 7 to four
        // positions drops 7, 0, 6 and 1, leaving 2 to 5. When growing, an end already at its limit
        // skips its turn and the other end makes up the difference; with both at their limits the
        // loop gives up.
        for (bool end = true; static_cast<int>(window.size()) != target; end = !end) {
            const auto size = static_cast<int>(window.size());
            if (size > target) {
                end ? window.pop_back() : window.pop_front();
            } else if (end && window.back() < m_nLastPosition) {
                window.push_back(window.back() + 1);
            } else if (!end && window.front() > m_nFirstPosition) {
                window.push_front(window.front() - 1);
            } else if (window.front() == m_nFirstPosition && window.back() == m_nLastPosition) {
                return;
            }
        }
    };
    switch (controlId) {
        case TC_ZOOM_X_AUTO:
            ResetPositionWindow();
            break;
        case TC_ZOOM_X_IN:
            if (width >= 2) {
                const auto below = std::find_if(kTcWindowWidths.rbegin(), kTcWindowWidths.rend(),
                                                [width](int entry) { return entry < width; });
                // The width is at least 2 here, so the search finds at least the entry 1 and the
                // iterator can be dereferenced. A full window of 14 positions goes to 8.
                resize(*below);
            }
            break;
        case TC_ZOOM_X_OUT:
            if (width > 0 && width < m_nPositionCount) {
                const auto above = std::find_if(kTcWindowWidths.begin(), kTcWindowWidths.end(),
                                                [width](int entry) { return entry > width; });
                // The next table width can exceed the whole sequence: with 14 positions, 8 would
                // go to 16 and is cut to 14. Past the last table entry the whole sequence is
                // shown.
                resize(std::min(above != kTcWindowWidths.end() ? *above : m_nPositionCount,
                                m_nPositionCount));
            }
            break;
        case TC_ZOOM_X_BACK:
        case TC_ZOOM_X_ON:
            for (int step = 0; width > 0 && width < m_nPositionCount && step < PanStep(width);
                 ++step) {
                // Adding before removing keeps a window of one position from becoming empty. At
                // the limit the remaining steps do nothing, so a pan may move less than its full
                // step.
                if (controlId == TC_ZOOM_X_BACK && window.front() > m_nFirstPosition) {
                    window.push_front(window.front() - 1);
                    window.pop_back();
                } else if (controlId == TC_ZOOM_X_ON && window.back() < m_nLastPosition) {
                    window.push_back(window.back() + 1);
                    window.pop_front();
                }
            }
            break;
        default:
            return;
    }
    ShowPositionWindow();
    UpdateZoomButtons();
}

void CAppTC::ShowPositionWindow() {
    if (m_lstPositions.empty()) {
        ShowCurves();
        return;
    }
    // The end passed is one past the last position, so even a single position spans a width of
    // one: positions 2 to 5 give 2 and 6.
    ShowCurves(std::pair{m_lstPositions.front(), m_lstPositions.back() + 1});
}

void CAppTC::UpdateZoomButtons() {
    const auto button = [this](int id) -> CMyButton& {
        // The index is the distance from TC_ZOOM_X_BACK, so that id must stay the lowest of the
        // zoom ids and the buttons must be stored in id order.
        return m_zoomButtons.at(static_cast<size_t>(id - TC_ZOOM_X_BACK));
    };
    const float low = m_graph.GetYMin(0);
    const float high = m_graph.GetYMax(0);
    const float w = high - low;
    button(TC_ZOOM_Y_AUTO).SetEnabled(true);
    button(TC_ZOOM_Y_IN).SetEnabled(m_nYZoom != kTcMaxZoom);
    button(TC_ZOOM_Y_OUT).SetEnabled(m_nYZoom != 1);
    button(TC_ZOOM_Y_UP).SetEnabled(low + w / 5 < m_fYDataMax);
    button(TC_ZOOM_Y_DOWN).SetEnabled(high - w / 5 > m_fYDataMin);
    if (g_nViewMode == VIEW_CURVE) {
        const std::deque<int>& window = m_lstPositions;
        const bool any = !window.empty();
        button(TC_ZOOM_X_AUTO).SetEnabled(any);
        button(TC_ZOOM_X_IN).SetEnabled(any && window.size() != 1);
        button(TC_ZOOM_X_OUT).SetEnabled(any && static_cast<int>(window.size()) < m_nPositionCount);
        button(TC_ZOOM_X_BACK).SetEnabled(any && window.front() != m_nFirstPosition);
        button(TC_ZOOM_X_ON).SetEnabled(any && window.back() != m_nLastPosition);
        return;
    }
    button(TC_ZOOM_X_AUTO).SetEnabled(true);
    button(TC_ZOOM_X_IN).SetEnabled(m_nTimeZoom != kTcMaxZoom);
    button(TC_ZOOM_X_OUT).SetEnabled(m_nTimeZoom != 1);
    // InsideCapture assigns the edge value itself when it shifts a window, so these comparisons
    // turn off the button at the edge that was reached.
    button(TC_ZOOM_X_BACK).SetEnabled(m_graph.GetXMin() > 0.0f);
    button(TC_ZOOM_X_ON).SetEnabled(m_graph.GetXMax() < kTcCaptureSeconds);
}
