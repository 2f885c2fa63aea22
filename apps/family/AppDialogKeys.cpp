// The family's soft keys: what keys 1 to 6 show, do and allow for the application's row, the
// requests the main dialog hands on, and the measurement error box.
#include <array>
#include <span>

#include "apps/family/AppDialog.h"
#include "instrument/InstrumentGlobals.h"
#include "shell/ProgramState.h"
#include "testrecord/ConnectionTypes.h"
#include "testrecord/DataGlobals.h"

// Turns the application's key row, the run context and the device data into what each key shows
// and whether it can be pressed, and turns start and resume requests into status flags.
// EnabledKeys settles the start check once in its context copy, then asks IsKeyEnabled key by key,
// which judges by the function FunctionOfKey gives at that moment. The requests repeat none of
// these checks.
KeyFunction CAppDialog::FunctionOfKey(int key) const {
    const AppKeyRow& row = m_member.keys;
    const bool taps = row.sideKeys == SideKeys::Taps;
    switch (key) {
        case 1:
            return row.pfnRecordsByKey != nullptr && row.pfnRecordsByKey() && IsMeasuring()
                       ? kKeyRecord
                       : row.start;
        case 2:
            return kKeyStop;
        case 3:
            return row.key3;
        case 4:
            return taps ? kKeyTapDown : kKeyDataSetDown;
        case 5:
            return taps ? kKeyTapUp : kKeyDataSetUp;
        case 6:
            return ViewKey();
        default:
            return kKeyNone;
    }
}

KeyFunction CAppDialog::ViewKey() const {
    const std::span<const KeyFace> views = m_member.keys.views;
    if (views.empty()) {
        return kKeyNone;
    }
    // The global mode may exceed this row's views, so it is reset before it is used as an index;
    // asking for the key can therefore change the mode despite const.
    if (g_nViewMode >= views.size()) {
        g_nViewMode = VIEW_DEFAULT;
    }
    return {views[g_nViewMode], WM_VIEW_MODE_CHANGED, KeyAction::NextView};
}

uint32_t CAppDialog::NextViewMode() const {
    const auto views = static_cast<uint32_t>(m_member.keys.views.size());
    // Without views the modulo below would divide by zero.
    if (views == 0) {
        return g_nViewMode;
    }
    // The key goes round the views backwards: from the default one to the last.
    const uint32_t mode = g_nViewMode < views ? g_nViewMode : VIEW_DEFAULT;
    // Adding views first keeps the unsigned value from wrapping at 0: with 3 views, mode 0 gives
    // (0 + 3 - 1) % 3 = 2, and mode 2 gives 1.
    return (mode + views - 1) % views;
}

std::array<bool, 6> CAppDialog::EnabledKeys(KeyContext context) {
    // Must precede the loop, since IsKeyEnabled reads context.ready.
    context.ready = IsReadyToStart(context);
    std::array<bool, 6> enabled{};
    for (int key = 1; key <= 6; ++key) {
        enabled[static_cast<size_t>(key - 1)] = IsKeyEnabled(key, context);
    }
    return enabled;
}

bool CAppDialog::IsReadyToStart(const KeyContext& context) {
    // The order matters: the start check can rewrite the hint label, so it is not reached while
    // busy or while a lock that counts is set.
    return !context.busy && (m_member.keys.lock == LockCheck::No || !context.locked) &&
           IsStartReady();
}

bool CAppDialog::IsStartReady() {
    const AppKeyRow& row = m_member.keys;
    return row.startCheck == StartCheck::None || row.readyCodes.Has(CheckStartConditions());
}

bool CAppDialog::IsKeyEnabled(int key, const KeyContext& context) const {
    const KeyFunction function = FunctionOfKey(key);
    switch (function.action) {
        case KeyAction::TapDown:
        case KeyAction::TapUp:
            return IsTapKeyEnabled(function.action, context);
        case KeyAction::NextView:
            return true;
        case KeyAction::Post:
            break;
    }
    // Judged by message, not key number, because rows may put stop on key 3 as well.
    if (function.message == WM_STOP_REQUEST) {
        return context.IsStoppable();
    }
    return key == 1 && IsKey1Enabled(function, context);
}

bool CAppDialog::IsKey1Enabled(const KeyFunction& function, const KeyContext& context) const {
    const AppKeyRow& row = m_member.keys;
    if (row.lock == LockCheck::Yes && context.locked) {
        return false;
    }
    // A run the key takes on (records, continues) needs no start check.
    if (!(context.ready && !context.busy) && function.message == WM_START_REQUEST) {
        return false;
    }
    // This also applies to recording: a ratio-pair row needs winding index 1 in use or an
    // arbitrary connection on winding index 0.
    return row.key1Needs == Key1Needs::Nothing || theDutData->IsWindingUsed(1) ||
           theDutData->GetConnection(0) == CONNECTION_ARBITRARY;
}

bool CAppDialog::IsTapKeyEnabled(KeyAction action, const KeyContext& context) {
    const CSetupData& setup = *theSetupData;
    const CMeasStatus& status = *theMeasStatus;
    const int w = setup.GetTapControlWinding();
    // The winding is validated before its index is used to query the tap.
    if (context.busy || !setup.IsTapControlWindingValid() || !status.IsTapValid(w)) {
        return false;
    }
    return action == KeyAction::TapDown ? !status.IsFirstTap(w) : !status.IsLastTap(w);
}

// --- The requests.

void CAppDialog::PlaceStart(Pause pause) {
    CMeasStatus& status = *theMeasStatus;
    status.SetAborted(false);
    if (pause == Pause::Cleared) {
        status.SetPaused(false);
    }
    // Busy comes last, so a run starting on it finds the aborted and pause flags already settled.
    status.SetBusy(true);
}

void CAppDialog::OnStartRequested() {
    // Clears a mark left by an earlier resume, before busy can start the run.
    MarkResume(false);
    PlaceStart(Pause::Cleared);
}

void CAppDialog::OnResumeRequested() {
    const ResumeStart resume = m_member.keys.resume;
    if (resume != ResumeStart::None) {
        MarkResume(true);
        PlaceStart(resume == ResumeStart::PauseCleared ? Pause::Cleared : Pause::Kept);
    }
}

MeasErrorAdvice CAppDialog::AdviseMeasError(int code) const {
    return CommonMeasErrorAdvice(code);
}
