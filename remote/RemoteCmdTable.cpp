/*
 * Maps command names to handlers and runs them. Resolve is the single gate: it splits the text,
 * looks up the header, then checks the form, the argument count and the argument bytes, and gives
 * null as soon as one step fails. NeedsUiThread and Execute both go through it, so they agree on
 * which commands run at all. Execute then fills the dispatcher's one context, calls the handler
 * with it and moves the reply out. As that context is reused for each command, calls to Execute on
 * the same dispatcher must not overlap.
 */
#include "remote/RemoteCmdTable.h"

#include <array>
#include <stdexcept>

#include "remote/RemoteCmdParser.h"
#include "remote/RemoteDutCmds.h"
#include "remote/RemoteHeatCmds.h"
#include "remote/RemoteRatioCmds.h"
#include "remote/RemoteResCmds.h"
#include "remote/RemoteSettingCmds.h"
#include "remote/RemoteSystemCmds.h"
#include "remote/RemoteTapTempCmds.h"
#include "testrecord/SettingTable.h"

namespace {

// RemoteArgs(0) is 1 << 0 = 1, so only bit 0 is set and the query takes exactly no arguments. The
// set mask stays 0, which refuses the set form whatever its argument count.
constexpr CRemoteForms kQuery{.query = RemoteArgs(0)};
// The reverse of kQuery: "GTL" runs, while "GTL?" finds an empty query mask and is refused.
constexpr CRemoteForms kSet{.set = RemoteArgs(0)};
// The query mask is 1 and the set mask 1 << 1 = 2: the value is read with no argument and written
// with exactly one.
constexpr CRemoteForms kSetting{.query = RemoteArgs(0), .set = RemoteArgs(1)};
// A query of everything, of one item or of one item of one winding.
constexpr CRemoteForms kQueryUpTo1{.query = RemoteArgs(0, 1)};
// The counts are joined by OR: 1 | 2 | 4 = 7. Two arguments test bit 2 and pass; three test bit 3
// and are refused.
constexpr CRemoteForms kQueryUpTo2{.query = RemoteArgs(0, 1, 2)};

// These word pairs go into RemoteCmd_SetupFlag as template arguments. Each combination of
// accessors and words thus becomes a function of its own, and the table can hold plain function
// pointers without extra data. A pair may serve several commands: this one is used by the
// recording settings of both RES and TR.
constexpr CRemoteFlagWords kAutoManual{"Auto", "Manual"};
constexpr CRemoteFlagWords kPhPhPhNe{"PhPh", "PhNe"};
constexpr CRemoteFlagWords kSepComb{"Sep", "Comb"};

constexpr CRemoteFlagWords kCompletePart{"Complete", "Part"};
constexpr CRemoteFlagWords kCompensatedClassic{"Compensated", "Classic"};

// Used by "HR:SET:Mode" alone.
constexpr CRemoteFlagWords kThreeOnePhase{"3Ph", "1Ph"};

// The protocol's commands in table order.
constexpr std::array<CRemoteCmdEntry, kRemoteCommandCount> kCommands = {{
    {"*IDN", RemoteCmd_Idn, kQuery},
    {"Versions", RemoteCmd_Versions, kQuery},
    {"CalDate", RemoteCmd_CalDate, kQuery},
    {"GTL", RemoteCmd_Gtl, kSet},
    {"REN", RemoteCmd_Ren, kSet},
    {"Mode", RemoteCmd_Mode, kQuery, RemoteCmdThread::Connection},
    {"Testing", RemoteCmd_Testing, kQuery},
    {"VNC", RemoteCmd_Vnc, {.query = RemoteArgs(0), .set = RemoteArgs(1)}},
    {"RemoteToLocal", RemoteCmd_RemoteToLocal, kSet},
    {"MEAS:App", RemoteCmd_MeasApp, {.query = RemoteArgs(0), .set = RemoteArgs(1)}},
    {"MEAS:Start", RemoteCmd_MeasStart, kSet},
    {"MEAS:Stop", RemoteCmd_MeasStop, kSet},
    {"MEAS:Continue", RemoteCmd_MeasContinue, kSet},
    {"MEAS:State", RemoteCmd_MeasState, kQuery},
    {"MEAS:Error", RemoteCmd_MeasError, kQuery},
    {"DUT:SET:Lock", RemoteCmd_DutSetLock, kSetting},
    {"DUT:SET:WindingName",
     RemoteCmd_DutSetWindingName,
     {.query = RemoteArgs(0), .set = RemoteArgs(3)}},
    {"DUT:SET:TerminalName",
     RemoteCmd_DutSetTerminalName,
     {.query = RemoteArgs(0), .set = RemoteArgs(12)}},
    {"DUT:SET:VectorGroup",
     RemoteCmd_DutSetVectorGroup,
     {.query = RemoteArgs(0), .set = RemoteArgs(5)}},
    {"DUT:SET:TempCoeff",
     RemoteCmd_DutSetTempCoeff,
     {.query = RemoteArgs(0), .set = RemoteArgs(3)}},
    {"TC:Move", RemoteCmd_TcMove, {.set = RemoteArgs(1)}},
    {"TC:SET:TimeOut", RemoteCmd_TcSetTimeOut, {.set = RemoteArgs(1)}},
    {"TC:Feedback", RemoteCmd_TcFeedback, kSetting},
    {"TC:ButtonLED", RemoteCmd_TcButtonLed, {.set = RemoteArgs(1)}},
    {"TEMP:Values", RemoteCmd_TempValues, kQueryUpTo2},
    {"TEMP:SET:Sensor", RemoteCmd_TempSetSensor, {.query = RemoteArgs(2), .set = RemoteArgs(4)}},
    {"RES:SET:Mode", RemoteCmd_ResSetMode, kSetting},
    {"RES:SET:YNZNMeas",
     RemoteCmd_SetupFlag<&CSetupData::GetYnZnMeas, &CSetupData::SetYnZnMeas, kPhPhPhNe>, kSetting},
    {"RES:SET:YNMode",
     RemoteCmd_SetupFlag<&CSetupData::GetYnMode, &CSetupData::SetYnMode, kPhPhPhNe>, kSetting},
    {"RES:SET:ConnClassic",
     RemoteCmd_SetupFlag<&CSetupData::GetClsSepSupply, &CSetupData::SetClsSepSupply, kSepComb>,
     kSetting},
    {"RES:SET:Data:Recording",
     RemoteCmd_SetupFlag<&CSetupData::GetAutoRecordingRes, &CSetupData::SetAutoRecordingRes,
                         kAutoManual>,
     kSetting},
    {"RES:SET:Data:Stability", RemoteCmd_SetupFloat<SettingId::Resolution>, kSetting},
    {"RES:SET:Temp:Ref", RemoteCmd_SetupFloat<SettingId::TempRef>, kSetting},
    {"RES:SET:Temp:Man", RemoteCmd_SetupFloat<SettingId::TempManual>, kSetting},
    {"RES:SET:Temp:Use", RemoteCmd_ResSetTempUse, {.query = RemoteArgs(0), .set = RemoteArgs(7)}},
    {"RES:SET:Temp:Enable",
     RemoteCmd_SetupFlag<&CSetupData::GetTempCorrection, &CSetupData::SetTempCorrection,
                         kRemoteOneZero>,
     kSetting},
    {"RES:SET:Winding:Select", RemoteCmd_ResSetWindingSelect, kSetting},
    {"RES:SET:Current", RemoteCmd_ResSetCurrent, {.query = RemoteArgs(0, 1), .set = RemoteArgs(2)}},
    {"RES:SET:Phase:Select",
     RemoteCmd_ResSetPhaseSelect,
     {.query = RemoteArgs(0, 1), .set = RemoteArgs(1, 4)}},
    {"RES:DATA:R", RemoteCmd_ResDataR, kQueryUpTo2},
    {"RES:DATA:U", RemoteCmd_ResDataU, kQueryUpTo2},
    {"RES:DATA:I", RemoteCmd_ResDataI, kQueryUpTo2},
    {"RES:DATA:T", RemoteCmd_ResDataT, kQueryUpTo2},
    {"RES:MEAS:R", RemoteCmd_ResMeasR, kQueryUpTo1},
    {"RES:MEAS:U", RemoteCmd_ResMeasU, kQueryUpTo1},
    {"RES:MEAS:I", RemoteCmd_ResMeasI, kQueryUpTo1},
    {"RES:MEAS:T", RemoteCmd_ResMeasT, kQuery},
    {"RES:MEAS:State", RemoteCmd_ResMeasState, kQuery},
    {"RES:MEAS:Sequence", RemoteCmd_ResMeasSequence, kQuery},
    {"HR:SET:Interval", RemoteCmd_SetupInt<SettingId::HeatRunInterval>, kSetting},
    {"HR:SET:NumPoints", RemoteCmd_SetupInt<SettingId::HeatRunPoints>, kSetting},
    {"HR:SET:Mode",
     RemoteCmd_SetupFlag<&CSetupData::GetHeatRunMeasMode, &CSetupData::SetHeatRunMeasMode,
                         kThreeOnePhase>,
     kSetting},
    {"HR:SET:TimeLimit", RemoteCmd_SetupFloat<SettingId::HeatRunTimeLimit>, kSetting},
    {"HR:SET:AverageTemp:Use",
     RemoteCmd_SetupChannelFlags<&CSetupData::GetAvgTemp, &CSetupData::SetAvgTemp>,
     {.query = RemoteArgs(0), .set = RemoteArgs(6)}},
    {"HR:SET:Phase:Select",
     RemoteCmd_HrSetPhaseSelect,
     {.query = RemoteArgs(0, 1), .set = RemoteArgs(1, 2)}},
    {"HR:DATA", RemoteCmd_HrData, {.query = RemoteArgs(3)}},
    {"HR:DATA:TSensor", RemoteCmd_HrDataTSensor, {.query = RemoteArgs(4)}},
    {"HR:DATA:TCalc", RemoteCmd_HrDataTCalc, {.query = RemoteArgs(3)}},
    {"HR:DATA:Test", RemoteCmd_HrDataTest, {.query = RemoteArgs(2)}},
    {"HR:MEAS:AverageTemp", RemoteCmd_HrMeasAverageTemp, kQuery},
    {"HR:MEAS:Phase", RemoteCmd_HrMeasPhase, kQueryUpTo1},
    {"HR:MEAS:Auxiliary", RemoteCmd_HrMeasAuxiliary, kQuery},
    {"TRISE:SET:Interval", RemoteCmd_SetupInt<SettingId::TemperatureRiseInterval>, kSetting},
    {"TRISE:SET:Time:IRated", RemoteCmd_SetupFloat<SettingId::Step2Time>, kSetting},
    {"TRISE:SET:Time:Stable", RemoteCmd_SetupFloat<SettingId::Step1Time>, kSetting},
    {"TRISE:SET:StableThreshold", RemoteCmd_SetupFloat<SettingId::DeltaT>, kSetting},
    {"TRISE:SET:StableTemp:Use",
     RemoteCmd_SetupChannelFlags<&CSetupData::GetActTemp, &CSetupData::SetActTemp>,
     {.query = RemoteArgs(0), .set = RemoteArgs(6)}},
    {"TRISE:SET:Test", RemoteCmd_RisSetTest, kSetting},
    {"TRISE:DATA:TSensor", RemoteCmd_RisDataTSensor, {.query = RemoteArgs(3)}},
    {"TRISE:DATA:TCalc", RemoteCmd_RisDataTCalc, {.query = RemoteArgs(2)}},
    {"TRISE:DATA:Test", RemoteCmd_RisDataTest, {.query = RemoteArgs(1)}},
    {"TRISE:MEAS:TCalc", RemoteCmd_RisMeasTCalc, kQuery},
    {"TRISE:MEAS:State", RemoteCmd_RisMeasState, kQuery},
    {"TRISE:MEAS:Stable", RemoteCmd_RisMeasStable, kQuery},
    {"DEM:SET:Phase", RemoteCmd_DemSetPhase, {.query = RemoteArgs(0), .set = RemoteArgs(2)}},
    {"DEM:SET:Cycles", RemoteCmd_SetupInt<SettingId::MaxCycles>, kSetting},
    {"DEM:SET:Tolerance:Abs", RemoteCmd_SetupFloat<SettingId::AbsResidualFlux>, kSetting},
    {"DEM:SET:Tolerance:Rel", RemoteCmd_SetupFloat<SettingId::RelResidualFlux>, kSetting},
    {"DEM:DATA", RemoteCmd_DemData, kQueryUpTo2},
    {"DEM:MEAS", RemoteCmd_DemMeas, kQuery},
    {"TR:SET:Data:Recording",
     RemoteCmd_SetupFlag<&CSetupData::GetAutoRecordingTR, &CSetupData::SetAutoRecordingTR,
                         kAutoManual>,
     kSetting},
    {"TR:SET:Meas:Voltage", RemoteCmd_SetupFloat<SettingId::Voltage>, kSetting},
    {"TR:SET:Meas:Frequency", RemoteCmd_SetupFloat<SettingId::Frequency>, kSetting},
    {"TR:SET:Meas:ZCalc",
     RemoteCmd_SetupFlag<&CSetupData::GetCompleteZ, &CSetupData::SetCompleteZ, kCompletePart>,
     kSetting},
    {"TR:SET:Meas:Mode",
     RemoteCmd_SetupFlag<&CSetupData::GetMeasComp, &CSetupData::SetMeasComp, kCompensatedClassic>,
     kSetting},
    {"TR:SET:Meas:GroundedDUT",
     RemoteCmd_SetupFlag<&CSetupData::GetGroundedDUT, &CSetupData::SetGroundedDUT, kRemoteOneZero>,
     kSetting},
    {"TR:DATA:Connection:RV", RemoteCmd_TrDataConnectionRV, kQueryUpTo1},
    {"TR:DATA:Connection:RT", RemoteCmd_TrDataConnectionRT, kQueryUpTo1},
    {"TR:DATA:RR", RemoteCmd_TrDataRR, kQueryUpTo1},
    {"TR:DATA:RV", RemoteCmd_TrDataRV, kQueryUpTo1},
    {"TR:DATA:RT", RemoteCmd_TrDataRT, kQueryUpTo1},
    {"TR:DATA:Phase", RemoteCmd_TrDataPhase, kQueryUpTo1},
    {"TR:DATA:Current", RemoteCmd_TrDataCurrent, kQueryUpTo1},
    {"TR:DATA:Voltage", RemoteCmd_TrDataVoltage, kQueryUpTo1},
    {"TR:DATA:Frequency", RemoteCmd_TrDataFrequency, kQueryUpTo1},
    {"VGD:DATA:PhaseShift", RemoteCmd_VgdDataPhaseShift, kQueryUpTo1},
    {"VGD:DATA:Neutral", RemoteCmd_VgdDataNeutral, kQueryUpTo1},
    {"VGD:DATA:Matrix", RemoteCmd_VgdDataMatrix, kQuery},
}};

// A control byte in an argument would end up in names, exports and reports: the command is
// refused as a whole.
bool HasControlByte(const std::vector<std::string>& arguments) {
    // An empty argument, or no arguments at all, passes.
    for (const std::string& argument : arguments) {
        for (const char c : argument) {
            // The cast matters where char is signed: the byte 0xE4 would be -28 there and count as
            // a control byte, but as unsigned it is 228 and passes. Tab, CR and LF lie below 0x20
            // and are refused.
            if (static_cast<unsigned char>(c) < 0x20) {
                return true;
            }
        }
    }
    return false;
}

// The entry whose handler runs for a command text, which is split into `split`; null when none
// runs (an empty text, an unknown name, another form or argument count, a control byte).
const CRemoteCmdEntry* Resolve(std::string_view command, CRemoteCommand& split) {
    // False covers both a blank text and too many arguments; in the second case split is already
    // filled, but nothing uses it.
    if (!SplitRemoteCommand(command, split)) {
        return nullptr;
    }
    const int index = FindRemoteCommand(split.header);
    // Must come before the cast below, which would turn -1 into a huge index.
    if (index < 0) {
        return nullptr;
    }
    const CRemoteCmdEntry& entry = kCommands[static_cast<size_t>(index)];
    // Handlers can rely on the argument count their entry declares. "MEAS:App 1" tests bit 1 of
    // the set mask 2 and passes; "MEAS:App 1,2" tests bit 2 and is refused, as is "MEAS:App" with
    // nothing behind it.
    if (!entry.forms.Accepts(split.query, static_cast<int>(split.arguments.size())) ||
        HasControlByte(split.arguments)) {
        return nullptr;
    }
    // The entry lives in the static table, so the pointer stays valid after the return and does
    // not depend on split.
    return &entry;
}

}  // namespace

// The span views the static table, so it stays valid for the caller. The array's length is fixed
// by kRemoteCommandCount: an entry too many does not compile, while one too few would leave a
// nameless entry at the end without handler or forms.
std::span<const CRemoteCmdEntry> RemoteCommandTable() {
    return kCommands;
}

int FindRemoteCommand(std::string_view header) {
    // A linear search that compares whole names, so "res:data:r" is found but the shorter
    // "RES:DATA" is not. The header must come without its "?", which SplitRemoteCommand has taken
    // off.
    for (size_t i = 0; i < kCommands.size(); ++i) {
        if (RemoteWordEquals(header, kCommands[i].name)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool CRemoteCmdDispatcher::NeedsUiThread(std::string_view command) {
    CRemoteCommand split;
    // Works on a local split and the constant table only, not on the dispatcher's context, so it
    // can be asked before Execute. "Mode?" resolves to an entry for the connection's thread and
    // gives false; "Mode" without "?" has no set form, resolves to null and gives false too.
    const CRemoteCmdEntry* entry = Resolve(command, split);
    return entry != nullptr && entry->thread == RemoteCmdThread::Ui;
}

std::string CRemoteCmdDispatcher::Execute(std::string_view command) {
    CRemoteCommand split;
    const CRemoteCmdEntry* entry = Resolve(command, split);
    // Leaves before the context is touched; the caller sees the same empty text as after a handler
    // that appended nothing.
    if (entry == nullptr) {
        return {};
    }
    m_ctx.query = split.query;
    // Moving is fine here because split is not used again and entry does not point into it.
    m_ctx.arguments = std::move(split.arguments);
    // The last call moved the reply out, which leaves the string valid but with unspecified
    // content, so it has to be emptied before a handler appends to it.
    m_ctx.reply.clear();
    try {
        // CRemoteCmdCtx::Argument reads with at(), which throws out_of_range for a missing
        // argument. Exceptions of other kinds are not caught here and reach the caller.
        entry->handler(m_ctx);
    } catch (const std::out_of_range&) {
        // The handlers check every index a client sends before it reaches an accessor; one
        // that slips through is refused like any bad argument, and the program goes on.
        m_ctx.reply.clear();
    }
    // The reply is a member, so without the move it would be copied.
    return std::move(m_ctx.reply);
}
