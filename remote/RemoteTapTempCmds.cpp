#include "remote/RemoteTapTempCmds.h"

#include <climits>
#include <string_view>

#include "instrument/CoreCodes.h"
#include "instrument/meas/InstrumentGlobals.h"
#include "instrument/meas/MeasCore.h"
#include "instrument/meas/MeasSystem.h"
#include "remote/RemoteCmdCtx.h"
#include "remote/RemoteCmdParser.h"
#include "remote/RemoteState.h"
#include "testrecord/SetupData.h"

namespace {

// The sensor position names by code.
constexpr std::string_view kSensorTypeNames[] = {"None", "Amb", "Oil", "RaT",
                                                 "RaB",  "Wdg", "Cor", "Oth"};
// The instrument's own group has six channels, the external groups eight.
constexpr int kOwnChannels = CSetupData::kGroup0Slots;
constexpr int kGroupChannels = CSetupData::kSensorSlots;
// What a channel without a valid reading reports.
constexpr float kNoTemperature = -100.0f;

int ChannelsOf(int group) {
    return group == 0 ? kOwnChannels : kGroupChannels;
}

void AppendTemperature(CRemoteCmdCtx& ctx, int group, int channel) {
    const CTempChannel reading = ctx.State().Live().Temperature(group, channel - 1);
    ctx.AppendFixed(reading.m_bValid ? reading.m_fTemperature : kNoTemperature, 2);
}

// Group 0..3 and channel 1..8 (1..6 in group 0) from two arguments.
bool ParseSensor(const CRemoteCmdCtx& ctx, int& group, int& channel) {
    return CRemoteCmdCtx::ParseInt(ctx.Argument(0), group, 0, CSetupData::kSensorGroups - 1) &&
           CRemoteCmdCtx::ParseInt(ctx.Argument(1), channel, 1, ChannelsOf(group));
}

}  // namespace

void RemoteCmd_TcMove(CRemoteCmdCtx& ctx) {
    // Only at rest or while measuring: never while the core sets up, charges or discharges.
    const int status = theMeasSystem->GetCore().GetStatus();
    if (!ctx.State().IsRemoteMode() ||
        (status != CCoreCodes::STATUS_STANDBY && status != CCoreCodes::STATUS_MEASURING)) {
        return;
    }
    static constexpr std::string_view kDirections[] = {"Up", "Down"};
    int direction = 0;
    if (CRemoteCmdCtx::ParseWord(ctx.Argument(0), kDirections, direction)) {
        theMeasSystem->StartBlink(direction);
    }
}

void RemoteCmd_TcSetTimeOut(CRemoteCmdCtx& ctx) {
    // The time-out belongs to the tap control of the settings, which the remote control leaves
    // alone: the argument is read and goes nowhere.
    int ignored = 0;
    (void)CRemoteCmdCtx::ParseInt(ctx.Argument(0), ignored, INT_MIN, INT_MAX);
}

void RemoteCmd_TcFeedback(CRemoteCmdCtx& ctx) {
    if (ctx.query) {
        ctx.Append(theMeasSystem->GetCoreFlag() ? "1" : "0");
        ctx.EndLine();
        return;
    }
    if (ctx.State().IsRemoteMode() && RemoteWordEquals(ctx.Argument(0), "Reset")) {
        theMeasSystem->InitSafety();
    }
}

void RemoteCmd_TcButtonLed(CRemoteCmdCtx& ctx) {
    static constexpr std::string_view kStates[] = {"Off", "On"};
    int on = 0;
    if (ctx.State().IsRemoteMode() && CRemoteCmdCtx::ParseWord(ctx.Argument(0), kStates, on)) {
        theMeasSystem->SetIndicator(1, on == 1);
    }
}

void RemoteCmd_TempValues(CRemoteCmdCtx& ctx) {
    int channel = 0;
    int group = 0;
    switch (ctx.ArgumentCount()) {
        case 0:
            for (int g = 0; g < CSetupData::kSensorGroups; ++g) {
                for (int c = 1; c <= ChannelsOf(g); ++c) {
                    AppendTemperature(ctx, g, c);
                    ctx.Append(",");
                }
            }
            ctx.EndList();
            return;
        case 1:
            if (!CRemoteCmdCtx::ParseInt(ctx.Argument(0), channel, 1, kOwnChannels)) {
                return;
            }
            break;
        default:
            // Channel first, then the external group.
            if (!CRemoteCmdCtx::ParseInt(ctx.Argument(0), channel, 1, kGroupChannels) ||
                !CRemoteCmdCtx::ParseInt(ctx.Argument(1), group, 1,
                                         CSetupData::kSensorGroups - 1)) {
                return;
            }
            break;
    }
    AppendTemperature(ctx, group, channel);
    ctx.EndLine();
}

void RemoteCmd_TempSetSensor(CRemoteCmdCtx& ctx) {
    CSetupData& setup = ctx.Settings().setup;
    int group = 0;
    int channel = 0;
    if (!ParseSensor(ctx, group, channel)) {
        return;
    }
    SensorEntry& entry = setup.GetSensor(group, channel - 1);
    if (ctx.query) {
        ctx.Append(entry.Act != 0 ? "1," : "0,");
        // A position code set locally that has no name answers "?".
        ctx.Append(entry.Position >= 0 && entry.Position < 8
                       ? kSensorTypeNames[static_cast<size_t>(entry.Position)]
                       : std::string_view("?"));
        ctx.EndLine();
        return;
    }
    bool enabled = false;
    int type = 0;
    if (CRemoteCmdCtx::ParseFlag(ctx.Argument(2), enabled) &&
        CRemoteCmdCtx::ParseWord(ctx.Argument(3), kSensorTypeNames, type)) {
        // A sensor set remotely has no description.
        entry = SensorEntry{
            .Act = static_cast<uint8_t>(enabled ? 1 : 0), .Description = {}, .Position = type};
    }
}
