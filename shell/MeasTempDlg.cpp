/*
 * Runs a modal pop-up that pages through the stored probe readings of one result row. Show copies
 * the values and resets the paging, then RunModal leads to OnInitDialog, which takes the capture,
 * cuts the dialog's title into line formats, places the window and fills the list. After that a
 * press and release inside the window advance m_nGroup and FillList rebuilds every line from the
 * copies. A release outside, or a change of the remote mode, ends the dialog.
 */
#include "shell/MeasTempDlg.h"

#include "foundation/NoValue.h"
#include "foundation/NumberText.h"
#include "foundation/TextUtil.h"
#include "foundation/UnitTexts.h"
#include "foundation/ui/DialogHelpers.h"
#include "foundation/ui/DialogResult.h"
#include "foundation/ui/UiGlobals.h"
#include "foundation/ui/WindowMessages.h"
#include "platform/base/Format.h"
#include "platform/ui/gfx/Dc.h"
#include "shell/MeasTempIds.h"
#include "testrecord/DataGlobals.h"

namespace {

constexpr ui::Colorref kListColor = ui::Rgb(137, 137, 158);
constexpr ui::Colorref kListText = ui::Rgb(255, 255, 255);

// Degrees with one decimal and no prefix.
constexpr uint32_t kOneDecimal = 513;

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 480;

// These values index m_strFormats, so their order must match the order of the parts in the
// dialog's title.
enum Format { FORMAT_AVERAGE, FORMAT_MANUAL, FORMAT_PROBES, FORMAT_PROBES_OF_BOX };

std::wstring Degrees(float value) {
    return ValueUnitFloatText(value, kOneDecimal, prefixmode::kNone, kUnitDegreeCelsius);
}

// The internal group has six probe sockets, each external box eight.
int ChannelsOf(int group) {
    return group == 0 ? PROBE_GROUP0_CHANNELS : PROBE_CHANNELS;
}

}  // namespace

// A change of the remote mode closes the pop-up with the same result as a touch outside it.
CMeasTempDlg::CMeasTempDlg(ui::WindowSystem& system) : ui::Dialog(system, kDialogId) {
    Bind(meas_temp_ids::kList, m_list);
    OnMessage(WM_REMOTE_MODE_CHANGED, [this](const ui::Message&) {
        EndDialog(0);
        return intptr_t{0};
    });
}

bool CMeasTempDlg::Show(const ui::Rect& anchor, const ProbeValues& probes, float average,
                        float manual) {
    // All state is set before RunModal, because OnInitDialog already reads it to place the window
    // and fill the list.
    m_rcAnchor = anchor;
    CProbeTable::Copy(probes, m_afProbes);
    m_fAverage = average;
    m_fManual = manual;
    m_nGroup = 0;
    m_bPenDown = false;
    return RunModal() == IDOK;
}

bool CMeasTempDlg::OnInitDialog() {
    SetPopupStyleBorder(*this);
    // The translation comes before the split, so that the line formats are taken from the
    // translated title.
    TranslateDialog(kDialogId, *this);
    // With the capture held, a release outside the window still arrives at OnLButtonUp, which
    // closes the pop-up on it.
    SetCapture();
    SplitText(Text(), m_strFormats, L'¤');
    Place();
    m_list.SetFont(g_aFont16[1]);
    // Rows as high as the font: average, manual, heading and four lines of a full box fit.
    m_list.SetItemHeight(g_aFont16[1]->LineHeight());
    // This has to follow Place, which gives the window the size that the client area depends on.
    m_list.Move(ClientRect());
    FillList();
    return true;
}

void CMeasTempDlg::OnDestroy() {
    if (HasCapture()) {
        ReleaseCapture();
    }
}

// Puts the pop-up to the right of the cell with the tops level, and flips each direction by itself
// when it would leave the screen. For a cell from x 600 to 700, 700 + 220 exceeds 800, so x
// becomes 600 - 220 = 380. For a cell from y 400 to 430, 400 + 150 exceeds 480, so y becomes 430 -
// 150 = 280.
void CMeasTempDlg::Place() {
    int x = m_rcAnchor.right;
    int y = m_rcAnchor.top;
    if (m_rcAnchor.top + kHeight > kScreenHeight) {
        y = m_rcAnchor.bottom - kHeight;
    }
    if (m_rcAnchor.right + kWidth > kScreenWidth) {
        x = m_rcAnchor.left - kWidth;
    }
    Move({x, y, x + kWidth, y + kHeight});
}

bool CMeasTempDlg::GroupHasValue(int group) const {
    for (int channel = 0; channel < ChannelsOf(group); ++channel) {
        if (IsDefinedFloat(m_afProbes.at(group * PROBE_CHANNELS + channel))) {
            return true;
        }
    }
    return false;
}

void CMeasTempDlg::FillList() {
    m_list.SetRedraw(false);
    m_list.ResetContent();
    if (IsDefinedFloat(m_fAverage)) {
        m_list.AddString(plat::Sprintf(m_strFormats[FORMAT_AVERAGE], Degrees(m_fAverage)));
    }
    if (IsDefinedFloat(m_fManual)) {
        m_list.AddString(plat::Sprintf(m_strFormats[FORMAT_MANUAL], Degrees(m_fManual)));
    }
    // Group 0 is the internal one, so external box numbers start one lower: group 1 asks for box
    // 0.
    m_list.AddString(m_nGroup == 0 ? m_strFormats[FORMAT_PROBES]
                                   : plat::Sprintf(m_strFormats[FORMAT_PROBES_OF_BOX],
                                                   theUserSettings->GetExtTempBox(m_nGroup - 1)));
    // Two readings to a line.
    std::wstring line;
    // Counts the readings written, not the channels, so gaps close up: with values on channels 1,
    // 3 and 4, the first line holds 1 and 3, and 4 is added after the loop.
    int entries = 0;
    for (int channel = 0; channel < ChannelsOf(m_nGroup); ++channel) {
        // Each group takes PROBE_CHANNELS places in the array, the internal one too, although it
        // has fewer sockets. Channel index 2 of group 2 is at 2 * 8 + 2 = 18.
        const float value = m_afProbes.at(m_nGroup * PROBE_CHANNELS + channel);
        if (!IsDefinedFloat(value)) {
            continue;
        }
        line += plat::Sprintf(L"%d: %s     ", channel + 1, Degrees(value));
        if (++entries % 2 == 0) {
            m_list.AddString(line);
            line.clear();
        }
    }
    if (!line.empty()) {
        m_list.AddString(line);
    }
    m_list.SetRedraw(true);
}

void CMeasTempDlg::OnLButtonDown(ui::Point) {
    m_bPenDown = true;
}

void CMeasTempDlg::OnLButtonUp(ui::Point p) {
    // The release of the touch that opened the pop-up is not its own.
    if (!m_bPenDown) {
        return;
    }
    m_bPenDown = false;
    if (!ClientRect().Contains(p)) {
        EndDialog(0);
        return;
    }
    // On to the next external box that holds a reading; the internal group always shows.
    do {
        // The wrap to group 0 ends the loop even when no box has a reading. If only group 3 holds
        // values, the touches go from 0 to 3 and back to 0.
        m_nGroup = (m_nGroup + 1) % PROBE_GROUPS;
    } while (m_nGroup != 0 && !GroupHasValue(m_nGroup));
    FillList();
}

ui::CtlColor CMeasTempDlg::OnCtlColor(ui::Dc& dc, ui::Window& control) {
    if (&control != &m_list) {
        return {};
    }
    dc.SetTextColor(kListText);
    return ui::CtlColor::Fill(kListColor);
}
