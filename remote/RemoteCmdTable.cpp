#include "remote/RemoteCmdTable.h"

#include <array>
#include <stdexcept>

#include "remote/RemoteCmdParser.h"
#include "remote/RemoteDutCmds.h"
#include "remote/RemoteResCmds.h"
#include "remote/RemoteSettingCmds.h"
#include "remote/RemoteSystemCmds.h"

namespace {

constexpr CRemoteForms kQuery{.query = RemoteArgs(0)};
constexpr CRemoteForms kSet{.set = RemoteArgs(0)};
constexpr CRemoteForms kSetting{.query = RemoteArgs(0), .set = RemoteArgs(1)};
// A query of everything, of one item or of one item of one winding.
constexpr CRemoteForms kQueryUpTo1{.query = RemoteArgs(0, 1)};
constexpr CRemoteForms kQueryUpTo2{.query = RemoteArgs(0, 1, 2)};

constexpr CRemoteFlagWords kAutoManual{"Auto", "Manual"};
constexpr CRemoteFlagWords kPhPhPhNe{"PhPh", "PhNe"};
constexpr CRemoteFlagWords kSepComb{"Sep", "Comb"};

constexpr CRemoteFloatSetting kResStability{.low = 0.0001f, .high = 0.1f, .decimals = 4};
constexpr CRemoteFloatSetting kResTemperature{.low = -100.0f, .high = 200.0f, .decimals = 2};

// The protocol's commands in table order. Definition, tap-changer and temperature, resistance,
// heat-run and temperature-rise, demagnetisation, ratio and vector-group commands keep their
// places until their handlers are built.
constexpr std::array<CRemoteCmdEntry, 98> kCommands = {{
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
    {"TC:Move"},
    {"TC:SET:TimeOut"},
    {"TC:Feedback"},
    {"TC:ButtonLED"},
    {"TEMP:Values"},
    {"TEMP:SET:Sensor"},
    {"RES:SET:Mode", RemoteCmd_ResSetMode, kSetting},
    {"RES:SET:YNZNMeas", RemoteCmd_SetupFlag<&CSetupData::YnZnMeas, kPhPhPhNe>, kSetting},
    {"RES:SET:YNMode", RemoteCmd_SetupFlag<&CSetupData::YnMode, kPhPhPhNe>, kSetting},
    {"RES:SET:ConnClassic", RemoteCmd_SetupFlag<&CSetupData::ClsSepSupply, kSepComb>, kSetting},
    {"RES:SET:Data:Recording", RemoteCmd_SetupFlag<&CSetupData::AutoRecordingRes, kAutoManual>,
     kSetting},
    {"RES:SET:Data:Stability", RemoteCmd_SetupFloat<&CSetupData::Resolution, kResStability>,
     kSetting},
    {"RES:SET:Temp:Ref", RemoteCmd_SetupFloat<&CSetupData::TempRef, kResTemperature>, kSetting},
    {"RES:SET:Temp:Man", RemoteCmd_SetupFloat<&CSetupData::TempManual, kResTemperature>, kSetting},
    {"RES:SET:Temp:Use", RemoteCmd_ResSetTempUse, {.query = RemoteArgs(0), .set = RemoteArgs(7)}},
    {"RES:SET:Temp:Enable", RemoteCmd_SetupFlag<&CSetupData::TempCorrection, kRemoteOneZero>,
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
    {"HR:SET:Interval"},
    {"HR:SET:NumPoints"},
    {"HR:SET:Mode"},
    {"HR:SET:TimeLimit"},
    {"HR:SET:AverageTemp:Use"},
    {"HR:SET:Phase:Select"},
    {"HR:DATA"},
    {"HR:DATA:TSensor"},
    {"HR:DATA:TCalc"},
    {"HR:DATA:Test"},
    {"HR:MEAS:AverageTemp"},
    {"HR:MEAS:Phase"},
    {"HR:MEAS:Auxiliary"},
    {"TRISE:SET:Interval"},
    {"TRISE:SET:Time:IRated"},
    {"TRISE:SET:Time:Stable"},
    {"TRISE:SET:StableThreshold"},
    {"TRISE:SET:StableTemp:Use"},
    {"TRISE:SET:Test"},
    {"TRISE:DATA:TSensor"},
    {"TRISE:DATA:TCalc"},
    {"TRISE:DATA:Test"},
    {"TRISE:MEAS:TCalc"},
    {"TRISE:MEAS:State"},
    {"TRISE:MEAS:Stable"},
    {"DEM:SET:Phase"},
    {"DEM:SET:Cycles"},
    {"DEM:SET:Tolerance:Abs"},
    {"DEM:SET:Tolerance:Rel"},
    {"DEM:DATA"},
    {"DEM:MEAS"},
    {"TR:SET:Data:Recording"},
    {"TR:SET:Meas:Voltage"},
    {"TR:SET:Meas:Frequency"},
    {"TR:SET:Meas:ZCalc"},
    {"TR:SET:Meas:Mode"},
    {"TR:SET:Meas:GroundedDUT"},
    {"TR:DATA:Connection:RV"},
    {"TR:DATA:Connection:RT"},
    {"TR:DATA:RR"},
    {"TR:DATA:RV"},
    {"TR:DATA:RT"},
    {"TR:DATA:Phase"},
    {"TR:DATA:Current"},
    {"TR:DATA:Voltage"},
    {"TR:DATA:Frequency"},
    {"VGD:DATA:PhaseShift"},
    {"VGD:DATA:Neutral"},
    {"VGD:DATA:Matrix"},
}};

// A control byte in an argument would end up in names, exports and reports: the command is
// refused as a whole.
bool HasControlByte(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments) {
        for (const char c : argument) {
            if (static_cast<unsigned char>(c) < 0x20) {
                return true;
            }
        }
    }
    return false;
}

// The entry whose handler runs for a command text, which is split into `split`; null when none
// runs (an empty text, an unknown name, a handler not built yet, another form or argument
// count, a control byte).
const CRemoteCmdEntry* Resolve(std::string_view command, CRemoteCommand& split) {
    if (!SplitRemoteCommand(command, split)) {
        return nullptr;
    }
    const int index = FindRemoteCommand(split.header);
    if (index < 0) {
        return nullptr;
    }
    const CRemoteCmdEntry& entry = kCommands[static_cast<size_t>(index)];
    if (entry.handler == nullptr ||
        !entry.forms.Accepts(split.query, static_cast<int>(split.arguments.size())) ||
        HasControlByte(split.arguments)) {
        return nullptr;
    }
    return &entry;
}

}  // namespace

std::span<const CRemoteCmdEntry> RemoteCommandTable() {
    return kCommands;
}

int FindRemoteCommand(std::string_view header) {
    for (size_t i = 0; i < kCommands.size(); ++i) {
        if (RemoteWordEquals(header, kCommands[i].name)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool CRemoteCmdDispatcher::NeedsUiThread(std::string_view command) {
    CRemoteCommand split;
    const CRemoteCmdEntry* entry = Resolve(command, split);
    return entry != nullptr && entry->thread == RemoteCmdThread::Ui;
}

std::string CRemoteCmdDispatcher::Execute(std::string_view command) {
    CRemoteCommand split;
    const CRemoteCmdEntry* entry = Resolve(command, split);
    if (entry == nullptr) {
        return {};
    }
    m_ctx.query = split.query;
    m_ctx.arguments = std::move(split.arguments);
    m_ctx.reply.clear();
    try {
        entry->handler(m_ctx);
    } catch (const std::out_of_range&) {
        // The handlers check every index a client sends before it reaches an accessor; one
        // that slips through is refused like any bad argument, and the program goes on.
        m_ctx.reply.clear();
    }
    return std::move(m_ctx.reply);
}
