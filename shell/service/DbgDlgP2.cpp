/*
 * Writes a snapshot's values into controls looked up by id, and drives the scope capture and the
 * ratio export through theMeasSystem, which must exist before any of these is used. The
 * constructor creates the fields and check boxes in two maps, and ShowValues walks the same id
 * tables to fill them, so an id has to be bound before it can be shown. A capture spans several
 * calls: CaptureStart sets the filter shifts to 0, and a later ShowValues notices the end and puts
 * them back. Without further ShowValues calls this page would leave them at 0.
 */
#include "shell/service/DbgDlgP2.h"

#include <cstddef>
#include <string>

#include "foundation/BoardServices.h"
#include "foundation/ui/DialogHelpers.h"
#include "foundation/ui/MsgDlg.h"
#include "instrument/ScopeCapture.h"
#include "instrument/meas/InstrumentGlobals.h"
#include "instrument/meas/MeasSystem.h"
#include "platform/base/DataRoot.h"
#include "platform/base/Files.h"
#include "platform/base/Format.h"
#include "resources/dialogs/ServiceIds.h"

namespace {

namespace ids = resources::service;
using Snapshot = CHwStatusSnapshot;

constexpr std::wstring_view kNotWritten = L"File Not Written !\r\n";
// Where the raw ratio results go: the board's flash disk and the USB stick.
constexpr std::array<std::wstring_view, 2> kRatioFolders = {L"\\FFSDISK\\Debug",
                                                            L"\\Hard Disk\\QM7405"};
// The capture runs unfiltered; the monitor restores the usual smoothing once it has finished.
constexpr int kCaptureShift = 0;
constexpr int kUsualShift = 12;
// A band of 5 % around the voltage of channel U1, and a forced trigger at once.
constexpr int kTriggerChannel = 0;
constexpr float kNoPretrigger = 0.0f;
constexpr int kBandMode = 1;
constexpr float kBand = 0.05f;

// The first "<folder>\<name with n>" for n = 0, 1, ... that does not exist.
std::wstring NextUnusedPath(std::wstring_view folder, const wchar_t* nameFormat) {
    // The first gap wins: with 0 and 2 taken, the result carries 1. Nothing is created here, so
    // the number is not reserved until the caller writes the file; in a folder that does not exist
    // yet the answer is 0.
    for (int n = 0;; ++n) {
        std::wstring path = std::wstring(folder) + L"\\" + plat::Sprintf(nameFormat, n);
        if (!FileExists(path)) {
            return path;
        }
    }
}

// The folder made where it is missing; false when it cannot be (no stick for the stick's).
bool EnsureFolder(std::wstring_view folder) {
    return plat::TheDataRoot().CreateDeviceFolders(folder).ok();
}

}  // namespace

CDbgDlgP2::CDbgDlgP2(ui::WindowSystem& system) : ui::Dialog(system, kDialogId) {
    const auto bindFields = [this](const auto& rows) {
        for (const auto& row : rows) {
            for (const int id : row) {
                // operator[] creates the control on first use. A std::map does not move its
                // elements, so a reference given to Bind stays valid while later ids are added.
                Bind(id, m_fields[id]);
            }
        }
    };
    bindFields(ids::kActual);
    bindFields(ids::kSetting);
    bindFields(ids::kMonitor);
    bindFields(ids::kChannel);
    for (const int id : {ids::kFilter, ids::kAcqState, ids::kCoreState, ids::kCoreError,
                         ids::kCaptureFinished, ids::kScopeCounter}) {
        Bind(id, m_fields[id]);
    }
    // One index serves both tables, so kRanges needs at least as many entries as kSamples.
    for (size_t i = 0; i < ids::kSamples.size(); ++i) {
        Bind(ids::kSamples[i], m_fields[ids::kSamples[i]]);
        Bind(ids::kRanges[i], m_fields[ids::kRanges[i]]);
    }
    for (const int id : ids::kAdcOk) {
        Bind(id, m_checks[id]);
    }
    for (const int id : ids::kGeneral) {
        Bind(id, m_checks[id]);
    }
    for (const auto& pair : ids::kAlarms) {
        Bind(pair[0], m_checks[pair[0]]);
        Bind(pair[1], m_checks[pair[1]]);
    }
    Bind(ids::kAutoRange, m_checks[ids::kAutoRange]);
}

bool CDbgDlgP2::OnInitDialog() {
    SetPopupStyle(*this);
    SetIntText(ids::kCaptureFinished, 0);
    SetIntText(ids::kScopeCounter, m_nScopeCounter);
    return true;
}

void CDbgDlgP2::Scroll(int dx, int dy) {
    // Move first, then judge: visibility depends on where the controls stand after the move.
    ScrollChildren(dx, dy);
    ShowWholeControls();
}

void CDbgDlgP2::OnSize(ui::Size) {
    ShowWholeControls();
}

void CDbgDlgP2::ShowWholeControls() {
    const ui::Rect page = ClientRect();
    for (ui::Window* child : Children()) {
        const ui::Rect placed = child->WindowRect();
        // A control is shown only if clipping it to the page changes nothing: on a page 300 wide,
        // one from 280 to 320 clips to 280 to 300 and is hidden. Every call judges the children
        // afresh, so a hidden one returns once it fits whole.
        child->SetVisible(placed.Intersect(page) == placed);
    }
}

void CDbgDlgP2::OnCommand(int controlId, int, ui::WindowId) {
    switch (controlId) {
        case ids::kCaptureStart:
            CaptureStart();
            break;
        case ids::kCaptureSave:
            CaptureSave();
            break;
        case ids::kExportRatio:
            ExportRatio();
            break;
        default:
            break;
    }
}

void CDbgDlgP2::SetFloatText(int id, float value, const wchar_t* format) {
    std::wstring text = plat::Sprintf(format, static_cast<double>(value));
    // A reading that rounds to zero shows no sign: the noise about an idle channel's zero would
    // make it flicker between "0.000000" and "-0.000000".
    if (text.starts_with(L'-') && text.find_first_not_of(L"0.", 1) == std::wstring::npos) {
        // "-0.000" has only zeros and the point after its sign and loses it; "-0.001" keeps it.
        text.erase(0, 1);
    }
    // at() throws for an id the constructor did not bind, where operator[] would quietly add a
    // control that belongs to no template item.
    m_fields.at(id).SetText(text);
}

void CDbgDlgP2::SetIntText(int id, int value) {
    m_fields.at(id).SetText(plat::Sprintf(L"%d", value));
}

void CDbgDlgP2::SetCheck(int id, uint8_t value) {
    m_checks.at(id).SetCheck(value != 0 ? ui::CheckState::Checked : ui::CheckState::Unchecked);
}

void CDbgDlgP2::ShowValues(const CHwStatusSnapshot& s) {
    for (size_t col = 0; col < Snapshot::SUPPLIES; ++col) {
        for (size_t row = 0; row < 3; ++row) {
            const wchar_t* format = row == Snapshot::ROW_CURRENT ? L"%2.3f" : L"%3.3f";
            SetFloatText(ids::kActual[row][col], s.afActual[row][col], format);
            SetFloatText(ids::kSetting[row][col], s.afSetting[row][col], format);
        }
        for (size_t row = 0; row < Snapshot::MONITOR_ROWS; ++row) {
            SetFloatText(ids::kMonitor[row][col], s.afMonitor[row][col],
                         row <= Snapshot::ROW_M2V00 ? L"%1.2f" : L"%2.1f");
        }
        SetCheck(ids::kAdcOk[col], s.abAdcOk[col]);
    }
    for (size_t col = 0; col < Snapshot::CHANNELS; ++col) {
        for (size_t row = 0; row < ids::kChannel.size(); ++row) {
            SetFloatText(ids::kChannel[row][col], s.afChannel[row][col],
                         col < 2 ? L"%3.6f" : L"%2.6f");
        }
        SetIntText(ids::kSamples[col], s.anSamples[col]);
        SetIntText(ids::kRanges[col], s.abRange[col]);
    }
    SetCheck(ids::kAutoRange, s.bAutoRange);
    SetIntText(ids::kFilter, s.nFilter);
    SetIntText(ids::kAcqState, s.nAcqState);
    for (size_t i = 0; i < Snapshot::GENERAL_FLAGS; ++i) {
        SetCheck(ids::kGeneral[i], s.abGeneral[i]);
    }
    for (size_t i = 0; i < Snapshot::ALARMS; ++i) {
        SetCheck(ids::kAlarms[i][0], s.abAlarm[i][0]);
        SetCheck(ids::kAlarms[i][1], s.abAlarm[i][1]);
    }
    SetIntText(ids::kCoreState, s.nCoreState);
    SetIntText(ids::kCoreError, s.nCoreError);

    IServiceCore& service = theMeasSystem->GetService();
    const uint8_t finished = service.IsCaptureFinished() ? 1 : 0;
    SetIntText(ids::kCaptureFinished, finished);
    SetIntText(ids::kScopeCounter, m_nScopeCounter);
    // Only the step from 0 to 1 restores the smoothing: readings of 0, 0, 1, 1 make one call, at
    // the third, so shifts set later by other code are not overwritten at each refresh.
    if (m_bLastFinished == 0 && finished != 0) {
        service.SetFilterShifts(kUsualShift, kUsualShift);
    }
    m_bLastFinished = finished;
}

void CDbgDlgP2::CaptureStart() {
    IServiceCore& service = theMeasSystem->GetService();
    // Forget the previous capture's end. If this one finished before the next ShowValues, a flag
    // still at 1 would hide the step and the shifts would stay at 0.
    m_bLastFinished = 0;
    service.SetFilterShifts(kCaptureShift, kCaptureShift);
    service.StartCapture(kTriggerChannel, kNoPretrigger, kBandMode, kBand);
}

void CDbgDlgP2::CaptureSave() {
    const std::wstring path = CScopeCapture::NextFileName(GetModuleFolder());
    // Counts attempts, not files: it goes up before the write, so a failed save counts too. It
    // starts at 0 with the dialog and is independent of the number in the file name.
    ++m_nScopeCounter;
    SetIntText(ids::kScopeCounter, m_nScopeCounter);
    if (!theMeasSystem->GetService().WriteCapture(path)) {
        ReportUnwritten(path);
    }
}

void CDbgDlgP2::ExportRatio() {
    std::wstring unwritten;
    for (const std::wstring_view folder : kRatioFolders) {
        // Numbers run separately in each folder, so one export may be number 3 on the flash disk
        // and 0 on the stick.
        const std::wstring path = NextUnusedPath(folder, L"RatioDebug%i.csv");
        // The file is tried only once its folder exists. A failure does not end the loop: the
        // other folder still gets its copy, and the failed paths share one message.
        if (!EnsureFolder(folder) || !theMeasSystem->GetRatio().WriteRawDebugCsv(path)) {
            unwritten += path + L"\r\n";
        }
    }
    if (!unwritten.empty()) {
        ReportUnwritten(unwritten);
    }
}

void CDbgDlgP2::ReportUnwritten(std::wstring_view paths) {
    CMsgDlg(this).ShowMsgText(msgkind::kError, std::wstring(kNotWritten) + std::wstring(paths));
}
