/*
 * Answers the demagnetisation, ratio and vector group detection queries, and sets which winding
 * and phase to demagnetise. Stored demagnetisation records come from theMeasDataDem, while the
 * ratio and detection answers are built from the pending result of a run. An item the run has not
 * reached yet is answered "-", so that a client can ask during the run and the list keeps its
 * places. Windings and phases count from 0 in the code, but phases and list items count from 1 in
 * the protocol. Lists that leave a separator after their last item finish with EndList, the others
 * with EndLine.
 */
#include "remote/RemoteRatioCmds.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "remote/RemoteCmdCtx.h"
#include "remote/RemoteResCmds.h"
#include "remote/RemoteState.h"
#include "testrecord/LiveTest.h"
#include "testrecord/MeasDataDem.h"
#include "testrecord/MeasDataTR.h"
#include "testrecord/MeasDataVGD.h"
#include "testrecord/TRRecord.h"
#include "testrecord/VGDRecord.h"

namespace {

constexpr int kRatioPhases = 3;

// The demagnetisation record of winding w and phase p demagnetised last: "cycles,duration", or
// "-,-"; then ";".
void AppendDemItem(CRemoteCmdCtx& ctx, int w, int p) {
    // A negative index means that this winding and phase have no record; the two dashes then stand
    // for both fields.
    const int i = theMeasDataDem->FindRecord(w, p, true);
    if (i < 0) {
        ctx.Append("-,-;");
        return;
    }
    const CDemRecord& record = theMeasDataDem->GetRecord(i);
    ctx.AppendInt(record.m_nCycles);
    ctx.Append(",");
    ctx.AppendInt(record.m_nDuration);
    ctx.Append(";");
}

// What each "TR:DATA:" query reports of a phase of the pending result.
enum class TrField : uint8_t {
    ConnectionRV,
    ConnectionRT,
    RatioRaw,
    RatioVolts,
    RatioTurns,
    Phase,
    Current,
    Voltage,
    Frequency,
};

// Writes the bare value, as the caller adds the separator. The switch has no default: a new field
// without a case here would leave an empty place in the list. Ratios go out in exponent form, the
// other numbers with fixed decimals.
void AppendTrValue(CRemoteCmdCtx& ctx, const CTRRecord& r, TrField field) {
    switch (field) {
        case TrField::ConnectionRV:
            ctx.AppendText(r.ConnectionText);
            break;
        case TrField::ConnectionRT:
            ctx.AppendText(r.ConnectionSummary);
            break;
        case TrField::RatioRaw:
            ctx.AppendExp(r.RatioRaw);
            break;
        case TrField::RatioVolts:
            ctx.AppendExp(r.RatioVolts);
            break;
        case TrField::RatioTurns:
            ctx.AppendExp(r.RatioTurns);
            break;
        case TrField::Phase:
            ctx.AppendFixed(r.PhaseAngle, 2);
            break;
        case TrField::Current:
            ctx.AppendFixed(r.Current, 4);
            break;
        case TrField::Voltage:
            ctx.AppendFixed(r.Voltage, 3);
            break;
        case TrField::Frequency:
            ctx.AppendFixed(r.Frequency, 3);
            break;
    }
}

// Each phase asked for, once the run has come past it; "-" before.
void AnswerTrData(CRemoteCmdCtx& ctx, TrField field) {
    int first = 0;
    int last = 0;
    if (!ctx.ParseItems(kRatioPhases, first, last)) {
        return;
    }
    const CMeasDataTR& store = *theMeasDataTR;
    // The items count from 1 and both ends are included: first 2 and last 3 give p = 1 and 2. With
    // one phase pending, only p = 0 has a value, so both are answered "-".
    for (int p = first - 1; p < last; ++p) {
        if (store.GetPendingPhaseCount() > p) {
            CTRRecord record;
            store.GetPendingRecord(record, p, p);
            AppendTrValue(ctx, record, field);
        } else {
            ctx.Append("-");
        }
        ctx.Append(",");
    }
    ctx.EndList();
}

// Returns a record of its own, so that a command fills it once and takes each item of its reply
// from the same state.
CVGDRecord PendingVgd() {
    CVGDRecord record;
    theMeasDataVGD->GetPendingRecord(record, 0);
    return record;
}

}  // namespace

void RemoteCmd_DemSetPhase(CRemoteCmdCtx& ctx) {
    CSetupData& setup = ctx.Settings().setup;
    if (ctx.query) {
        static constexpr std::string_view kNames[] = {"HV,", "LV,", "TV,"};
        // A winding a file gave outside the three answers "-".
        const uint16_t winding = setup.GetDemagWinding();
        // The names carry their own comma, so the phase can follow directly. It is stored from 0
        // and shown from 1.
        ctx.Append(winding < 3 ? kNames[winding] : std::string_view("-,"));
        ctx.AppendInt(setup.GetDemagPhase() + 1);
        ctx.EndLine();
        return;
    }
    int winding = 0;
    int phase = 0;
    // Both arguments must be good before either is stored; a bad phase therefore does not change
    // the winding. Phases 1 to 3 are stored as 0 to 2.
    if (CRemoteCmdCtx::ParseWinding(ctx.Argument(0), winding, false) &&
        CRemoteCmdCtx::ParseInt(ctx.Argument(1), phase, 1, kRatioPhases)) {
        setup.SetDemagWinding(static_cast<uint16_t>(winding));
        setup.SetDemagPhase(static_cast<uint16_t>(phase - 1));
    }
}

void RemoteCmd_DemData(CRemoteCmdCtx& ctx) {
    // The callback writes one item per winding and phase. When the walk returns false, the list is
    // not closed here.
    if (ForEachRemoteWindingPhase(ctx, RemoteClassic::Refused,
                                  [&ctx](int w, int p) { AppendDemItem(ctx, w, p); })) {
        ctx.EndList();
    }
}

// The cycle count comes from the record store, the other five values from the live readings, which
// are fetched once so that they belong together. A client tells the values apart by their position
// alone.
void RemoteCmd_DemMeas(CRemoteCmdCtx& ctx) {
    const CRemoteLiveValues::Demag live = ctx.State().Live().DemagValues();
    ctx.AppendInt(theMeasDataDem->GetPendingCycles());
    for (const float value :
         {live.referenceFlux, live.flux, live.current, live.saturationCurrent, live.resistance}) {
        ctx.Append(",");
        ctx.AppendExp(value);
    }
    ctx.EndLine();
}

void RemoteCmd_TrDataConnectionRV(CRemoteCmdCtx& ctx) {
    AnswerTrData(ctx, TrField::ConnectionRV);
}

void RemoteCmd_TrDataConnectionRT(CRemoteCmdCtx& ctx) {
    AnswerTrData(ctx, TrField::ConnectionRT);
}

void RemoteCmd_TrDataRR(CRemoteCmdCtx& ctx) {
    AnswerTrData(ctx, TrField::RatioRaw);
}

void RemoteCmd_TrDataRV(CRemoteCmdCtx& ctx) {
    AnswerTrData(ctx, TrField::RatioVolts);
}

void RemoteCmd_TrDataRT(CRemoteCmdCtx& ctx) {
    AnswerTrData(ctx, TrField::RatioTurns);
}

void RemoteCmd_TrDataPhase(CRemoteCmdCtx& ctx) {
    AnswerTrData(ctx, TrField::Phase);
}

void RemoteCmd_TrDataCurrent(CRemoteCmdCtx& ctx) {
    AnswerTrData(ctx, TrField::Current);
}

void RemoteCmd_TrDataVoltage(CRemoteCmdCtx& ctx) {
    AnswerTrData(ctx, TrField::Voltage);
}

void RemoteCmd_TrDataFrequency(CRemoteCmdCtx& ctx) {
    AnswerTrData(ctx, TrField::Frequency);
}

void RemoteCmd_VgdDataPhaseShift(CRemoteCmdCtx& ctx) {
    int first = 0;
    int last = 0;
    if (!ctx.ParseItems(3, first, last)) {
        return;
    }
    // Read once before the loop, so that all items are judged by the same progress. With progress
    // 2, shifts 1 and 2 are given and shift 3 is "-".
    const int progress = theMeasDataVGD->GetProgressCode();
    const CVGDRecord record = PendingVgd();
    for (int k = first - 1; k < last; ++k) {
        // Shift k is measured once the run has gone past its step.
        if (progress > k) {
            ctx.AppendFixed(record.shift[static_cast<size_t>(k)], 2);
        } else {
            ctx.Append("-");
        }
        ctx.Append(",");
    }
    ctx.EndList();
}

void RemoteCmd_VgdDataNeutral(CRemoteCmdCtx& ctx) {
    int first = 0;
    int last = 0;
    if (!ctx.ParseItems(2, first, last)) {
        return;
    }
    // The detection finds the secondary side's neutral first (progress 11), the primary's
    // then (progress 22).
    static constexpr int kKnownFrom[] = {22, 11};
    const int progress = theMeasDataVGD->GetProgressCode();
    const CVGDRecord record = PendingVgd();
    // Item 1 is the primary side and item 2 the secondary, in the same order as kKnownFrom. As the
    // secondary is known first, progress 11 with a secondary neutral found gives "-" for item 1
    // and "1" for item 2.
    const int flags[] = {record.primaryNeutral, record.secondaryNeutral};
    for (int i = first - 1; i < last; ++i) {
        if (progress >= kKnownFrom[i]) {
            ctx.Append(flags[i] != 0 ? "1" : "0");
        } else {
            ctx.Append("-");
        }
        ctx.Append(",");
    }
    ctx.EndList();
}

// The cells go out row by row, with "," inside a row and ";" after it: rows 1 0 and 0 1 become
// "1,0;0,1;" before EndList. Progress is not consulted here, so the cells are sent as the pending
// record holds them.
void RemoteCmd_VgdDataMatrix(CRemoteCmdCtx& ctx) {
    const CVGDRecord record = PendingVgd();
    for (const auto& row : record.cells) {
        for (size_t c = 0; c < row.size(); ++c) {
            ctx.AppendInt(row[c]);
            ctx.Append(c + 1 < row.size() ? "," : ";");
        }
    }
    ctx.EndList();
}
