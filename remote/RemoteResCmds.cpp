/*
 * Answers and applies the remote commands for winding resistance. A handler with both forms
 * branches on ctx.query: the query writes a reply, the other form changes the settings copy in
 * ctx.Settings(). Stored results come from theMeasDataRes through AnswerResData, which walks
 * windings and phases with ForEachRemoteWindingPhase; live values come from ctx.State().Live().
 * Handlers that take several arguments parse them all before they store any, so a refused command
 * leaves no half-made change. Phases count from 1 in the commands and from 0 in the code.
 */
#include "remote/RemoteResCmds.h"

#include <array>
#include <cstdint>
#include <functional>
#include <iterator>
#include <limits>
#include <span>
#include <string_view>

#include "instrument/meas/InstrumentGlobals.h"
#include "instrument/meas/MeasSystem.h"
#include "instrument/meas/VectGrpMap.h"
#include "remote/RemoteCmdCtx.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/LiveTest.h"
#include "testrecord/MeasDataRes.h"
#include "testrecord/SettingTable.h"
#include "testrecord/SetupData.h"

namespace {

constexpr int kResWindings = CRemoteDutValues::kWindings;
constexpr int kResPhases = 3;

// The index is the mode: 0 is automatic, 1 to 3 are the values passed to SetClsMode, so the order
// must not change.
constexpr std::string_view kResModeNames[] = {"Auto", "Classic1R", "Classic2R", "Classic3R"};
// The index is the value kept in secondWinding.
constexpr std::string_view kWindingPairNames[] = {"HV-LV", "HV-TV", "LV-TV"};

// The operations of a queued request, by its mode byte.
constexpr std::string_view kSeqOpNames[] = {
    "-,Nop",     "1,32A/50V", "2,32A/50V",  "1,16A/100V",    "2,16A/100V",  "D,16A/50V",
    "D,YdnMode", "D,DynMode", "D,ZeroFlux", "D,ZeroFluxYdn", "D,Classic2R", "-,Classic4R",
};

struct PhasePairName {
    uint8_t code;
    std::string_view name;
};

constexpr PhasePairName kPhasePairNames[] = {
    {0x11, "A-N"}, {0x12, "B-N"}, {0x13, "C-N"}, {0x31, "N-A"}, {0x32, "N-B"}, {0x33, "N-C"},
    {0x01, "A-B"}, {0x02, "B-C"}, {0x03, "C-A"}, {0x21, "B-A"}, {0x22, "C-B"}, {0x23, "A-C"},
};

// "HV,", ";LV,", ";TV," before each winding's part of a list over the windings.
void AppendWindingLead(CRemoteCmdCtx& ctx, int winding) {
    static constexpr std::string_view kLeads[] = {"HV,", ";LV,", ";TV,"};
    ctx.Append(kLeads[winding]);
}

// Commas stand between the choices and none follows the last, so {1, 0, 1} becomes "1,0,1" and the
// caller can go on with ";LV,".
void AppendChoices(CRemoteCmdCtx& ctx, const std::array<uint8_t, 3>& choices) {
    for (size_t p = 0; p < choices.size(); ++p) {
        ctx.Append(p == 0 ? "" : ",");
        ctx.AppendInt(choices[p]);
    }
}

// A code that the table lacks still gives "-" and the separator, so the number of fields in the
// reply stays the same.
void AppendPhasePair(CRemoteCmdCtx& ctx, uint8_t code, std::string_view separator) {
    for (const PhasePairName& pair : kPhasePairNames) {
        if (pair.code == code) {
            ctx.Append(pair.name);
            ctx.Append(separator);
            return;
        }
    }
    ctx.Append("-");
    ctx.Append(separator);
}

// What each "RES:DATA:" query reports of a stored record.
enum class ResField : uint8_t { Resistance, Voltage, Current, Temperature };

// The voltage is the product of the record's uncorrected resistance and its current: 2 ohms at 10
// A answer 20 V. With temperature correction on, the reported resistance may therefore differ from
// reported voltage divided by reported current.
float ResValue(const CResRecord& record, ResField field) {
    switch (field) {
        case ResField::Resistance:
            // The switch is read from theSetupData and not from the settings copy in ctx.
            return theSetupData->GetTempCorrection() != 0
                       ? CMeasDataRes::GetCorrectedResistance(record, LiveStoreContext())
                       : record.m_fResistance;
        case ResField::Voltage:
            return record.m_fResistance * record.m_fCurrent;
        case ResField::Current:
            return record.m_fCurrent;
        case ResField::Temperature:
            return record.m_fMeanTemp;
    }
    return record.m_fResistance;
}

// The first record of winding w (-1 classic) and phase p without tap, or "-"; then ",".
void AppendResItem(CRemoteCmdCtx& ctx, ResField field, int w, int p) {
    // A negative index means that no record matches; it must not reach GetRecord. The "-" holds
    // the place, so a client can still find the later items by position.
    const int i = theMeasDataRes->FindRecord(w, -1, p);
    if (i < 0) {
        ctx.Append("-");
    } else {
        ctx.AppendExp(ResValue(theMeasDataRes->GetRecord(i), field));
    }
    ctx.Append(",");
}

// The list is ended only when the arguments were accepted; a refused one has appended nothing.
void AnswerResData(CRemoteCmdCtx& ctx, ResField field) {
    if (ForEachRemoteWindingPhase(ctx, RemoteClassic::Allowed, [&ctx, field](int w, int p) {
            AppendResItem(ctx, field, w, p);
        })) {
        ctx.EndList();
    }
}

// All live values of a kind, or the one the argument gives (1..count).
void AnswerLive(CRemoteCmdCtx& ctx, float (CRemoteLiveValues::*value)(int) const, int count) {
    // The numbers of the items count from 1 and the getters from 0, hence the i - 1 below: item 3
    // reads value(2). Without an argument the range covers all the items up to count.
    const CRemoteLiveValues& live = ctx.State().Live();
    int first = 0;
    int last = 0;
    if (!ctx.ParseItems(count, first, last)) {
        return;
    }
    for (int i = first; i <= last; ++i) {
        ctx.AppendExp((live.*value)(i - 1));
        ctx.Append(",");
    }
    ctx.EndList();
}

}  // namespace

// The item callback runs only after the arguments that select it have been parsed, so callers may
// append text from it without having to take anything back on a refusal.
bool ForEachRemoteWindingPhase(const CRemoteCmdCtx& ctx, RemoteClassic classic,
                               const std::function<void(int w, int p)>& item) {
    const bool allowClassic = classic == RemoteClassic::Allowed;
    int winding = 0;
    int phase = 0;
    if (ctx.ArgumentCount() == 0) {
        // This walk starts at winding 0, so the classic results, winding -1, are reported only
        // when the client names them.
        for (int w = 0; w < kResWindings; ++w) {
            for (int p = 0; p < kResPhases; ++p) {
                item(w, p);
            }
        }
        return true;
    }
    if (!CRemoteCmdCtx::ParseWinding(ctx.Argument(0), winding, allowClassic)) {
        return false;
    }
    if (ctx.ArgumentCount() == 1) {
        for (int p = 0; p < kResPhases; ++p) {
            item(winding, p);
        }
        return true;
    }
    if (!CRemoteCmdCtx::ParseInt(ctx.Argument(1), phase, 1, kResPhases)) {
        return false;
    }
    // The second argument was checked as 1 to 3, so "2" calls the item with phase 1.
    item(winding, phase - 1);
    return true;
}

void SelectRemotePairedPhases(const CRemoteDutValues& dut,
                              CRemoteSettingValues::PhaseChoice& choice, int phase, int winding) {
    // All three rows are cleared, even when only one winding is named below, so choices made
    // earlier for the other windings are lost as well.
    for (auto& row : choice) {
        row.fill(0);
    }
    for (int w = 0; w < kResWindings; ++w) {
        if (winding >= 0 && w != winding) {
            continue;
        }
        const size_t wi = static_cast<size_t>(w);
        // HV is the reference and takes the phase as it is; the others go through the pairing.
        // With phase 0 and a paired phase of 2 on LV, the rows become {1, 0, 0} for HV and {0, 0,
        // 1} for LV.
        const int paired = w == 0
                               ? phase
                               : CMeasSystem::GetPairedPhase(dut.connection[0], dut.connection[wi],
                                                             dut.clock[wi], phase);
        // A result outside 0 to 2 would index past the row; it leaves the winding without a
        // choice.
        if (paired >= 0 && paired < kResPhases) {
            choice[wi][static_cast<size_t>(paired)] = 1;
        }
    }
}

void AnswerRemotePhaseChoice(CRemoteCmdCtx& ctx, const CRemoteSettingValues::PhaseChoice& choice) {
    // One argument gives the short form with the bare choices of that winding, such as "1,0,0";
    // any other count gives the full list with the winding names.
    if (ctx.ArgumentCount() == 1) {
        int winding = 0;
        if (!CRemoteCmdCtx::ParseWinding(ctx.Argument(0), winding, false)) {
            return;
        }
        AppendChoices(ctx, choice[static_cast<size_t>(winding)]);
        ctx.EndLine();
        return;
    }
    for (int w = 0; w < kResWindings; ++w) {
        AppendWindingLead(ctx, w);
        AppendChoices(ctx, choice[static_cast<size_t>(w)]);
    }
    ctx.EndLine();
}

// Automatic mode takes precedence over the classic mode in the reply. The check for a known name
// comes before the table lookup because the classic mode is used as an index: a stored 4 would
// read past the four names.
void RemoteCmd_ResSetMode(CRemoteCmdCtx& ctx) {
    CSetupData& setup = ctx.Settings().setup;
    if (ctx.query) {
        // A classic connection set locally that the protocol has no name for answers "?".
        const bool named =
            setup.GetAutoMode() == 1 || (setup.GetClsMode() >= 1 && setup.GetClsMode() <= 3);
        ctx.Append(!named ? "?"
                   : setup.GetAutoMode() == 1
                       ? kResModeNames[0]
                       : kResModeNames[static_cast<size_t>(setup.GetClsMode())]);
        ctx.EndLine();
        return;
    }
    int mode = 0;
    if (!CRemoteCmdCtx::ParseWord(ctx.Argument(0), kResModeNames, mode)) {
        return;
    }
    // "Classic2R" parses to 2, which turns automatic off and stores classic mode 2. "Auto" parses
    // to 0 and leaves the stored classic mode as it was.
    setup.SetAutoMode(mode == 0 ? 1 : 0);
    if (mode != 0) {
        setup.SetClsMode(mode);
    }
}

// The flags of the sensors in group 0 come first and the flag of the manual temperature last, in
// the query and in the change alike.
void RemoteCmd_ResSetTempUse(CRemoteCmdCtx& ctx) {
    CSetupData& setup = ctx.Settings().setup;
    constexpr int kChannels = CSetupData::kGroup0Slots;
    if (ctx.query) {
        for (int s = 0; s < kChannels; ++s) {
            ctx.AppendInt(setup.GetSensor(0, s).Act);
            ctx.Append(",");
        }
        ctx.AppendInt(setup.GetTempManInput());
        ctx.EndLine();
        return;
    }
    // Collected first and stored only after the last flag has parsed, so one bad word changes none
    // of them.
    std::array<bool, kChannels + 1> flags{};
    for (int i = 0; i <= kChannels; ++i) {
        if (!CRemoteCmdCtx::ParseFlag(ctx.Argument(i), flags[static_cast<size_t>(i)])) {
            return;
        }
    }
    for (int s = 0; s < kChannels; ++s) {
        setup.GetSensor(0, s).Act = flags[static_cast<size_t>(s)] ? 1 : 0;
    }
    setup.SetTempManInput(flags[kChannels] ? 1 : 0);
}

void RemoteCmd_ResSetWindingSelect(CRemoteCmdCtx& ctx) {
    // A reference, so the parsed index goes straight into the copy: "HV-TV" is stored as 1.
    int& second = ctx.Settings().secondWinding;
    if (ctx.query) {
        ctx.Append(second >= 0 && second <= 2 ? kWindingPairNames[static_cast<size_t>(second)]
                                              : std::string_view("?"));
        ctx.EndLine();
        return;
    }
    (void)CRemoteCmdCtx::ParseWord(ctx.Argument(0), kWindingPairNames, second);
}

// A query with one argument answers the bare current of that winding; otherwise the three currents
// follow their winding names.
void RemoteCmd_ResSetCurrent(CRemoteCmdCtx& ctx) {
    constexpr const CSettingRow& kCurrent = SettingRowOf(SettingId::Current);
    CSetupData& setup = ctx.Settings().setup;
    int winding = 0;
    if (ctx.query) {
        if (ctx.ArgumentCount() == 1) {
            if (!CRemoteCmdCtx::ParseWinding(ctx.Argument(0), winding, false)) {
                return;
            }
            ctx.AppendFixed(setup.GetCurrent(winding), kCurrent.remoteDecimals);
            ctx.EndLine();
            return;
        }
        for (int w = 0; w < kResWindings; ++w) {
            AppendWindingLead(ctx, w);
            ctx.AppendFixed(setup.GetCurrent(w), kCurrent.remoteDecimals);
        }
        ctx.EndLine();
        return;
    }
    float current = 0.0f;
    // The limits passed here let the whole float range through; judging the value is left to
    // SetRemoteSetting, whose result is dropped, so no reply tells the client about it.
    if (CRemoteCmdCtx::ParseWinding(ctx.Argument(0), winding, false) &&
        CRemoteCmdCtx::ParseFloat(ctx.Argument(1), current, std::numeric_limits<float>::lowest(),
                                  std::numeric_limits<float>::max())) {
        (void)setup.SetRemoteSetting(SettingId::Current, winding, current);
    }
}

void RemoteCmd_ResSetPhaseSelect(CRemoteCmdCtx& ctx) {
    CRemoteSettingValues& settings = ctx.Settings();
    if (ctx.query) {
        AnswerRemotePhaseChoice(ctx, settings.resPhase);
        return;
    }
    // One argument is a phase of HV, which is carried over to all windings by the pairing. The
    // connections are looked up now and only the resulting flags are stored, so a later change of
    // connection is not followed here.
    if (ctx.ArgumentCount() == 1) {
        int phase = 0;
        if (CRemoteCmdCtx::ParseInt(ctx.Argument(0), phase, 1, kResPhases)) {
            SelectRemotePairedPhases(ctx.Dut(), settings.resPhase, phase - 1, -1);
        }
        return;
    }
    int winding = 0;
    // Filled aside so that a refused flag leaves the winding's present row untouched. The flags
    // start at argument 1, after the winding; the other windings keep their rows.
    std::array<uint8_t, 3> choices{};
    if (!CRemoteCmdCtx::ParseWinding(ctx.Argument(0), winding, false)) {
        return;
    }
    for (int p = 0; p < kResPhases; ++p) {
        bool on = false;
        if (!CRemoteCmdCtx::ParseFlag(ctx.Argument(p + 1), on)) {
            return;
        }
        choices[static_cast<size_t>(p)] = on ? 1 : 0;
    }
    settings.resPhase[static_cast<size_t>(winding)] = choices;
}

void RemoteCmd_ResDataR(CRemoteCmdCtx& ctx) {
    AnswerResData(ctx, ResField::Resistance);
}

void RemoteCmd_ResDataU(CRemoteCmdCtx& ctx) {
    AnswerResData(ctx, ResField::Voltage);
}

void RemoteCmd_ResDataI(CRemoteCmdCtx& ctx) {
    AnswerResData(ctx, ResField::Current);
}

void RemoteCmd_ResDataT(CRemoteCmdCtx& ctx) {
    AnswerResData(ctx, ResField::Temperature);
}

void RemoteCmd_ResMeasR(CRemoteCmdCtx& ctx) {
    AnswerLive(ctx, &CRemoteLiveValues::Resistance, CRemoteLiveValues::kResistances);
}

void RemoteCmd_ResMeasU(CRemoteCmdCtx& ctx) {
    AnswerLive(ctx, &CRemoteLiveValues::Voltage, CRemoteLiveValues::kVoltages);
}

void RemoteCmd_ResMeasI(CRemoteCmdCtx& ctx) {
    AnswerLive(ctx, &CRemoteLiveValues::Current, CRemoteLiveValues::kCurrents);
}

// Answers the mean of the temperatures in use: each group 0 channel that is both valid and
// switched on, and the manual value if that is switched on. Channels at 20 and 22 with a manual 24
// give 66 / 3 = 22.
void RemoteCmd_ResMeasT(CRemoteCmdCtx& ctx) {
    const CRemoteLiveValues& live = ctx.State().Live();
    const CSetupData& setup = *theSetupData;
    float sum = 0.0f;
    int count = 0;
    for (int s = 0; s < CSetupData::kGroup0Slots; ++s) {
        // Kept as a local value, so the validity and the temperature tested and added below belong
        // to the same reading.
        const CTempChannel channel = live.Temperature(0, s);
        if (channel.m_bValid && setup.GetSensor(0, s).Act != 0) {
            sum += channel.m_fTemperature;
            ++count;
        }
    }
    if (setup.GetTempManInput() != 0) {
        sum += setup.GetTempManual();
        ++count;
    }
    // With no source the reply is -100, which also avoids a division by zero.
    ctx.AppendExp(count == 0 ? -100.0f : sum / static_cast<float>(count));
    ctx.EndLine();
}

// Answers the queue index and then one flag per winding in the order HV, LV, TV, for example
// "4,1,0,1".
void RemoteCmd_ResMeasState(CRemoteCmdCtx& ctx) {
    ctx.AppendInt(theMeasSystem->GetDevice().GetMap().GetQueueIndex());
    for (int w = 0; w < kResWindings; ++w) {
        ctx.Append(ctx.State().Live().IsWindingStable(w) ? ",1" : ",0");
    }
    ctx.EndLine();
}

// Writes four fields per queued request: the two held in the operation's name, the HV pair and the
// LV pair, closed by ";". Mode 1 with the codes 0x11 and 0x12 gives "1,32A/50V,A-N,B-N;". An empty
// queue gives an empty line.
void RemoteCmd_ResMeasSequence(CRemoteCmdCtx& ctx) {
    for (const MeasDefinitionExt& request : theMeasSystem->GetDevice().GetMap().GetQueue()) {
        const auto mode = static_cast<int>(request.MeasMode);
        // A mode outside the table takes the other branch, whose text also counts as two fields,
        // so the pairs stay in place.
        if (mode >= 0 && static_cast<size_t>(mode) < std::size(kSeqOpNames)) {
            ctx.Append(kSeqOpNames[static_cast<size_t>(mode)]);
            ctx.Append(",");
        } else {
            ctx.Append("-,UnknownOperation,");
        }
        AppendPhasePair(ctx, request.WindingHV, ",");
        AppendPhasePair(ctx, request.WindingLV, ";");
    }
    ctx.EndLine();
}
