#include "remote/RemoteHeatCmds.h"

#include <cstdint>
#include <iterator>
#include <span>
#include <string>
#include <string_view>

#include "foundation/DateTimeText.h"
#include "foundation/NoValue.h"
#include "instrument/meas/ProbeTable.h"
#include "remote/RemoteCmdCtx.h"
#include "remote/RemoteResCmds.h"
#include "remote/RemoteState.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/DutData.h"
#include "testrecord/LiveTest.h"
#include "testrecord/MeasDataHR.h"
#include "testrecord/MeasDataRis.h"

namespace {

constexpr int kHeatPhases = 3;

constexpr std::string_view kRiseStateNames[] = {
    "Idle",  "Step1Init",    "Step1Resume",  "Step1",   "Step1Stable", "Step1Waiting",
    "Step2", "Step2Waiting", "CoolingCurve", "DataMax", "Finished",
};

// Each value ",%.5e", or ",-" for one without value.
void AppendValues(CRemoteCmdCtx& ctx, std::span<const float> values) {
    for (const float value : values) {
        ctx.Append(",");
        ctx.AppendExp(value);
    }
}

void AppendStartTime(CRemoteCmdCtx& ctx, int64_t time) {
    if (IsTimeSet(time)) {
        ctx.AppendText(FormatDateTime(time));
    }
}

// The heat-run series of the winding and phase the first two arguments give, and the sample
// (1..500) of the third. False when nothing more is to answer: a refused argument (no reply),
// or no such series ("-").
bool FindHrSeries(CRemoteCmdCtx& ctx, int& series, int& sample) {
    int winding = 0;
    int phase = 0;
    if (!CRemoteCmdCtx::ParseWinding(ctx.Argument(0), winding, true) ||
        !CRemoteCmdCtx::ParseInt(ctx.Argument(1), phase, 1, kHeatPhases) ||
        (ctx.ArgumentCount() > 2 &&
         !CRemoteCmdCtx::ParseInt(ctx.Argument(2), sample, 1, HR_SAMPLES))) {
        return false;
    }
    series = theMeasDataHR->FindRecordByWindingPhase(winding, phase - 1);
    if (series < 0) {
        ctx.Append("-");
        ctx.EndLine();
        return false;
    }
    return true;
}

// The sample count, then ",-" for a sample with an elapsed time below `firstTime` (seconds),
// else ",time" and what `values` gives of the sample.
template <typename Sample, typename Values>
void AnswerSample(CRemoteCmdCtx& ctx, int count, const Sample& sample, int firstTime,
                  const Values& values) {
    ctx.AppendInt(count);
    if (sample.nElapsed < firstTime) {
        ctx.Append(",-");
    } else {
        ctx.Append(",");
        ctx.AppendInt(sample.nElapsed);
        values(sample);
    }
    ctx.EndLine();
}

// The sample count of the series, then the values `values` gives of the sample, or ",-" for an
// empty sample; "-" alone without a series.
template <typename Values>
void AnswerHrSample(CRemoteCmdCtx& ctx, const Values& values) {
    int series = -1;
    int sample = 0;
    if (!FindHrSeries(ctx, series, sample)) {
        return;
    }
    // A heat run counts a time of 0 as no sample.
    AnswerSample(ctx, theMeasDataHR->GetSampleCount(series),
                 theMeasDataHR->GetSample(series, sample - 1), 1, values);
}

// The data set (1..6) and sample (1..500) of the first two arguments; then the sample count,
// and the values `values` gives of the sample or ",-" for an empty one.
template <typename Values>
void AnswerRisSample(CRemoteCmdCtx& ctx, const Values& values) {
    int dataSet = 0;
    int sample = 0;
    if (!CRemoteCmdCtx::ParseInt(ctx.Argument(0), dataSet, 1, RIS_DATA_SETS) ||
        !CRemoteCmdCtx::ParseInt(ctx.Argument(1), sample, 1, RIS_SAMPLES)) {
        return;
    }
    AnswerSample(ctx, theMeasDataRis->GetSampleCount(dataSet - 1),
                 theMeasDataRis->GetSample(dataSet - 1, sample - 1), 0, values);
}

// The eight readings of a sensor group (0..3) from the argument at `index`.
bool ParseGroup(const CRemoteCmdCtx& ctx, int index, int& group) {
    return CRemoteCmdCtx::ParseInt(ctx.Argument(index), group, 0, PROBE_GROUPS - 1);
}

std::span<const float> GroupOf(const ProbeValues& readings, int group) {
    return std::span(readings).subspan(static_cast<size_t>(group * PROBE_CHANNELS), PROBE_CHANNELS);
}

// The readings of a sensor group of a heat run or temperature rise sample.
auto GroupReadings(CRemoteCmdCtx& ctx, int group) {
    return
        [&ctx, group](const auto& sample) { AppendValues(ctx, GroupOf(sample.afReading, group)); };
}

// The winding shown as "HV", "LV", "TV" or "-", then ",1" or ",0" for each phase: whether it
// is the active one.
void AppendActiveWinding(CRemoteCmdCtx& ctx, int winding, int phase) {
    static constexpr std::string_view kNames[] = {"HV", "LV", "TV"};
    ctx.Append(winding >= 0 && winding < 3 ? kNames[winding] : std::string_view("-"));
    for (int p = 0; p < kHeatPhases; ++p) {
        ctx.Append(winding >= 0 && p == phase ? ",1" : ",0");
    }
}

}  // namespace

void RemoteCmd_HrSetPhaseSelect(CRemoteCmdCtx& ctx) {
    CRemoteSettingValues& settings = ctx.Settings();
    if (ctx.query) {
        AnswerRemotePhaseChoice(ctx, settings.hrPhase);
        return;
    }
    int phase = 0;
    int winding = -1;
    if (!CRemoteCmdCtx::ParseInt(ctx.Argument(0), phase, 1, kHeatPhases) ||
        (ctx.ArgumentCount() == 2 &&
         !CRemoteCmdCtx::ParseWinding(ctx.Argument(1), winding, false))) {
        return;
    }
    SelectRemotePairedPhases(ctx.Dut(), settings.hrPhase, phase - 1, winding);
}

void RemoteCmd_HrData(CRemoteCmdCtx& ctx) {
    AnswerHrSample(ctx, [&ctx](const CHRSample& s) {
        const float resistance = s.fResistance;
        const float values[] = {resistance, resistance * s.fCurrent, s.fCurrent, s.fAverageTemp};
        AppendValues(ctx, values);
    });
}

void RemoteCmd_HrDataTSensor(CRemoteCmdCtx& ctx) {
    if (int group = 0; ParseGroup(ctx, 3, group)) {
        AnswerHrSample(ctx, GroupReadings(ctx, group));
    }
}

void RemoteCmd_HrDataTCalc(CRemoteCmdCtx& ctx) {
    AnswerHrSample(ctx, [&ctx](const CHRSample& s) { AppendValues(ctx, s.afMean); });
}

void RemoteCmd_HrDataTest(CRemoteCmdCtx& ctx) {
    int series = -1;
    int sample = 0;
    if (!FindHrSeries(ctx, series, sample)) {
        return;
    }
    const CHRSeries& record = theMeasDataHR->GetRecord(series);
    AppendStartTime(ctx, record.nTime);
    ctx.Append(",");
    ctx.AppendInt(record.nInterval);
    ctx.Append(",");
    ctx.AppendInt(theMeasDataHR->GetSampleCount(series));
    ctx.EndLine();
}

void RemoteCmd_HrMeasAverageTemp(CRemoteCmdCtx& ctx) {
    ctx.AppendExp(theMeasDataHR->GetAverageTemp());
    ctx.EndLine();
}

void RemoteCmd_HrMeasPhase(CRemoteCmdCtx& ctx) {
    static constexpr std::string_view kShown[] = {"H", "X"};
    int shown = 0;
    if (ctx.ArgumentCount() == 1 && !CRemoteCmdCtx::ParseWord(ctx.Argument(0), kShown, shown)) {
        return;
    }
    CPhaseStates::WindingPhases active;
    (void)theMeasDataHR->m_phaseStates.GetActiveWindingPhase(*theDutData, active);
    const int first = ctx.ArgumentCount() == 1 ? shown : 0;
    const int last = ctx.ArgumentCount() == 1 ? shown : 1;
    for (int i = first; i <= last; ++i) {
        ctx.Append(i == first ? "" : ";");
        AppendActiveWinding(ctx, active.winding[static_cast<size_t>(i)],
                            active.phase[static_cast<size_t>(i)]);
    }
    ctx.EndLine();
}

void RemoteCmd_HrMeasAuxiliary(CRemoteCmdCtx& ctx) {
    // Step 3: a single-phase run, or the three-phase cycle has ended.
    ctx.Append(theMeasDataHR->m_nPhaseStep == 3 ? "0" : "1");
    ctx.EndLine();
}

void RemoteCmd_RisSetTest(CRemoteCmdCtx& ctx) {
    int& dataSet = ctx.Settings().risDataSet;
    if (ctx.query) {
        ctx.AppendInt(dataSet + 1);
        ctx.EndLine();
        return;
    }
    int parsed = 0;
    if (CRemoteCmdCtx::ParseInt(ctx.Argument(0), parsed, 1, RIS_DATA_SETS)) {
        dataSet = parsed - 1;
    }
}

void RemoteCmd_RisDataTSensor(CRemoteCmdCtx& ctx) {
    if (int group = 0; ParseGroup(ctx, 2, group)) {
        AnswerRisSample(ctx, GroupReadings(ctx, group));
    }
}

void RemoteCmd_RisDataTCalc(CRemoteCmdCtx& ctx) {
    AnswerRisSample(ctx, [&ctx](const CRisSample& s) {
        AppendValues(ctx, s.afMean);
        AppendValues(ctx, s.afGradient);
    });
}

void RemoteCmd_RisDataTest(CRemoteCmdCtx& ctx) {
    int dataSet = 0;
    if (!CRemoteCmdCtx::ParseInt(ctx.Argument(0), dataSet, 1, RIS_DATA_SETS)) {
        return;
    }
    const int count = theMeasDataRis->GetSampleCount(dataSet - 1);
    if (count < 1) {
        ctx.Append("-");
        ctx.EndLine();
        return;
    }
    const CRisDataSet& record = theMeasDataRis->GetRecord(dataSet - 1);
    AppendStartTime(ctx, record.nStartTime);
    for (const int value :
         {static_cast<int>(record.nInterval), count, record.nStep1Count, record.nStep2Count}) {
        ctx.Append(",");
        ctx.AppendInt(value);
    }
    ctx.EndLine();
}

void RemoteCmd_RisMeasTCalc(CRemoteCmdCtx& ctx) {
    AppendValues(ctx, theMeasDataRis->GetPendingMeans());
    AppendValues(ctx, theMeasDataRis->GetPendingGradients());
    // The list was built with a separator before each value.
    ctx.reply.erase(0, 1);
    ctx.EndLine();
}

void RemoteCmd_RisMeasState(CRemoteCmdCtx& ctx) {
    const int state = theMeasDataRis->m_nStepState;
    ctx.Append(state >= 0 && static_cast<size_t>(state) < std::size(kRiseStateNames)
                   ? kRiseStateNames[static_cast<size_t>(state)]
                   : std::string_view("Unknown"));
    ctx.EndLine();
}

void RemoteCmd_RisMeasStable(CRemoteCmdCtx& ctx) {
    for (const uint8_t flag : theMeasDataRis->m_abStable) {
        ctx.Append(flag != 0 ? "1," : "0,");
    }
    ctx.EndList();
}
