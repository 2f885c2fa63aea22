#include "remote/RemoteSystemCmds.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "foundation/FoundationGlobals.h"
#include "foundation/ui/WindowMessages.h"
#include "instrument/AppIds.h"
#include "instrument/CoreCodes.h"
#include "instrument/meas/InstrumentGlobals.h"
#include "instrument/meas/MeasCore.h"
#include "instrument/meas/MeasStatus.h"
#include "instrument/meas/MeasSystem.h"
#include "remote/RemoteCmdCtx.h"
#include "remote/RemoteCmdParser.h"
#include "remote/RemoteState.h"
#include "testrecord/AppRegistry.h"
#include "testrecord/DataGlobals.h"

namespace {

// The ratio family's polarity check has a name in the protocol but no code of the core's own.
constexpr int kStatusRatioPolarityCheck = 110;

struct StateName {
    const char* name;
    int code;
};

constexpr StateName kStateNames[] = {
    {"Reset", CCoreCodes::STATUS_RESET},
    {"Interlock", CCoreCodes::STATUS_INTERLOCK},
    {"OffsetNulling", CCoreCodes::STATUS_OFFSET_NULLING},
    {"Standby", CCoreCodes::STATUS_STANDBY},
    {"Initializing", CCoreCodes::STATUS_INITIALIZING},
    {"Charging", CCoreCodes::STATUS_CHARGING},
    {"Measuring", CCoreCodes::STATUS_MEASURING},
    {"Discharging", CCoreCodes::STATUS_DISCHARGING},
    {"RatioPolarityCheck", kStatusRatioPolarityCheck},
    {"DemagAnalyzing", CCoreCodes::STATUS_DEMAG_ANALYZING},
    {"DemagCycleInit", CCoreCodes::STATUS_DEMAG_CYCLE_INIT},
};

struct ErrorWord {
    int mask;
    const char* word;
};

constexpr ErrorWord kErrorWords[] = {
    {CCoreCodes::ERR_POLARITY_REVERSE, "PolarityReverse"},
    {CCoreCodes::ERR_HV_LV_REVERSE, "HVLVReverse"},
    {CCoreCodes::ERR_OVP_TRIPPED, "OverVoltageProtection"},
    {CCoreCodes::ERR_SUPPLY_FAIL | CCoreCodes::ERR_ADC_INIT, "HardwareFail"},
    {CCoreCodes::ERR_EMERGENCY, "Interlock"},
    {CCoreCodes::ERR_OVER_TEMPERATURE, "OverTemperature"},
    {CCoreCodes::ERR_MAGNETISATION_LOW, "RemanenceToSmall"},
    {CCoreCodes::ERR_CURRENT_LOW, "CurrentTooSmall"},
    {CCoreCodes::ERR_CURRENT_HIGH, "CurrentTooHigh"},
    {CCoreCodes::ERR_AC_OFFSET, "ACSupplyOffset"},
    {CCoreCodes::ERR_DEFINITION, "DefinitionMismatch"},
};

// A bit the core never sets and the error words do not name: a live test whose last automatic
// save failed answers "UnknownError" on its own, so that a script that checks for "NoError"
// learns that the result it ran is not in the test file, and so does a start that was not taken
// for another reason than the lock; the event log names the cause.
constexpr int kErrorWithoutWord = 0x1;

// What the last start answers when it never became a run: the lock's word, or none.
int StartNotRunBits() {
    switch (theMeasSystem->GetStartNotRun()) {
        case CMeasSystem::StartNotRun::Locked:
            return CCoreCodes::ERR_EMERGENCY;
        case CMeasSystem::StartNotRun::Refused:
            return kErrorWithoutWord;
        case CMeasSystem::StartNotRun::No:
            break;
    }
    return 0;
}

void AppendLine(CRemoteCmdCtx& ctx, const std::wstring& text) {
    ctx.AppendText(text);
    ctx.Append("\r\n");
}

// The measurement keys act only in remote mode, and only as the main dialog lets them; the
// event log names a request refused here as the main dialog names those it cannot take.
void PostInRemoteMode(CRemoteCmdCtx& ctx, uint32_t message, const wchar_t* name) {
    if (ctx.State().IsRemoteMode()) {
        ctx.Host().Broadcast(message);
    } else {
        theMeasSystem->GetCore().Log(std::wstring(L"remote: ") + name +
                                     L" not taken, not in remote mode (REN)");
        if (message == WM_REMOTE_MEAS_START && !theMeasStatus->IsBusy()) {
            theMeasSystem->NoteStartNotTaken();
        }
    }
}

}  // namespace

const char* RemoteStateName(int statusCode) {
    for (const StateName& s : kStateNames) {
        if (s.code == statusCode) {
            return s.name;
        }
    }
    return "UnknownState";
}

std::string RemoteErrorWords(int errorBits) {
    if (errorBits == 0) {
        return "NoError";
    }
    std::string words;
    for (const ErrorWord& e : kErrorWords) {
        if ((errorBits & e.mask) != 0) {
            words += words.empty() ? "" : ",";
            words += e.word;
        }
    }
    return words.empty() ? "UnknownError" : words;
}

void RemoteCmd_Idn(CRemoteCmdCtx& ctx) {
    std::wstring serial;
    theMeasSystem->GetSerialNumberText(serial);
    ctx.Append("Brisko\r\nOrvel Tester 7405\r\nSN: ");
    AppendLine(ctx, serial);
}

void RemoteCmd_Versions(CRemoteCmdCtx& ctx) {
    std::wstring hardware;
    std::wstring board;
    theMeasSystem->GetHardwareVersionText(hardware);
    theMeasSystem->GetBoardRevisionText(board);
    AppendLine(ctx, g_strFirmwareVersion + L"," + hardware + L"," + board);
}

void RemoteCmd_CalDate(CRemoteCmdCtx& ctx) {
    // A calibration that failed its checks has no date the instrument works with.
    std::wstring date = L"-";
    if (theMeasSystem->IsCalibrationValid()) {
        theMeasSystem->GetCalibDateText(date);
    }
    AppendLine(ctx, date);
}

void RemoteCmd_Gtl(CRemoteCmdCtx& ctx) {
    (void)ctx.State().LeaveRemoteMode(ctx.Host());
}

void RemoteCmd_Ren(CRemoteCmdCtx& ctx) {
    (void)ctx.State().EnterRemoteMode(ctx.Host());
}

void RemoteCmd_Mode(CRemoteCmdCtx& ctx) {
    ctx.Append(ctx.State().IsRemoteMode() ? "Remote\r\n" : "Local\r\n");
}

void RemoteCmd_Testing(CRemoteCmdCtx& ctx) {
    ctx.Append(theMeasStatus->IsBusy() ? "1\r\n" : "0\r\n");
}

void RemoteCmd_Vnc(CRemoteCmdCtx& ctx) {
    const CRemoteHost& host = ctx.Host();
    const bool running = host.isScreenRunning && host.isScreenRunning();
    if (ctx.query) {
        ctx.Append(running ? "1\r\n" : "0\r\n");
        return;
    }
    if (!host.setScreen) {
        return;
    }
    // Started only when it does not run yet: a second start would serve the screen twice.
    if (RemoteWordEquals(ctx.Argument(0), "1") && !running) {
        host.setScreen(true);
    } else if (RemoteWordEquals(ctx.Argument(0), "0")) {
        host.setScreen(false);
    }
}

void RemoteCmd_RemoteToLocal(CRemoteCmdCtx& ctx) {
    CRemoteState& state = ctx.State();
    // A hand-over under a running measurement would switch its application and settings
    // beneath it.
    if (!state.IsRemoteMode() || theMeasStatus->IsBusy()) {
        return;
    }
    state.ApplyDut(ctx.Host());
    state.ApplySettings(ctx.Host());
}

void RemoteCmd_MeasApp(CRemoteCmdCtx& ctx) {
    CRemoteState& state = ctx.State();
    if (ctx.query) {
        // An application without a name answers as the winding resistance.
        std::string_view name = AppRegistration(APP_RES).remoteName;
        for (const CAppRegistration& app : kAppRegistry) {
            if (app.nApp == state.Settings().appId && !app.remoteName.empty()) {
                name = app.remoteName;
                break;
            }
        }
        ctx.Append(name);
        ctx.Append("\r\n");
        return;
    }
    if (!state.IsRemoteMode()) {
        return;
    }
    // A name of no application (the protocol's spares "Spare9" and "Spare10" among them)
    // chooses nothing.
    for (const CAppRegistration& app : kAppRegistry) {
        if (!app.remoteName.empty() && RemoteWordEquals(ctx.Argument(0), app.remoteName)) {
            std::lock_guard lock(state.Mutex());
            state.Settings().appId = app.nApp;
            return;
        }
    }
}

void RemoteCmd_MeasStart(CRemoteCmdCtx& ctx) {
    PostInRemoteMode(ctx, WM_REMOTE_MEAS_START, L"MEAS:Start");
}

void RemoteCmd_MeasStop(CRemoteCmdCtx& ctx) {
    PostInRemoteMode(ctx, WM_REMOTE_MEAS_STOP, L"MEAS:Stop");
}

void RemoteCmd_MeasContinue(CRemoteCmdCtx& ctx) {
    PostInRemoteMode(ctx, WM_REMOTE_MEAS_CONTINUE, L"MEAS:Continue");
}

void RemoteCmd_MeasState(CRemoteCmdCtx& ctx) {
    ctx.Append(RemoteStateName(theMeasSystem->GetCore().GetStatus()));
    ctx.Append("\r\n");
}

void RemoteCmd_MeasError(CRemoteCmdCtx& ctx) {
    const int notSaved = theMeasStatus->HasAutoSaveFailed() ? kErrorWithoutWord : 0;
    ctx.Append(
        RemoteErrorWords(theMeasSystem->GetCore().GetErrorBits() | notSaved | StartNotRunBits()));
    ctx.Append("\r\n");
}
