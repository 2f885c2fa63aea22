/*
 * Collects the values of a running magnetic-balance measurement in one pending block and copies
 * that block into record slots keyed by tap. BuildNames takes in the readings, tap key and names,
 * Evaluate fills a caller's record from them step by step, and AddRecord stores the block. All of
 * them share m_pending, so BuildNames, SetMode and StampTime have to run before AddRecord, which
 * copies whatever stands there at that moment.
 */
#include "testrecord/MeasDataMB.h"

#include <algorithm>

#include "foundation/DateTimeText.h"
#include "foundation/NoValue.h"
#include "instrument/meas/MeasStatus.h"
#include "testrecord/DutData.h"
#include "testrecord/SetupData.h"

namespace {

// The magnetic-balance application's id, the index of its data-present flag.
constexpr int kAppMB = 6;

// The ratios of one injection from its first readings: 1 at the applied position, the others
// over the applied voltage; no value for all three unless the applied voltage passes `valid`.
template <class Valid>
void ComputeRatios(CMBRecord& r, const MbGrid<std::array<float, 2>>& reading, Valid valid) {
    for (size_t j = 0; j < MB_INJECTIONS; ++j) {
        const float applied = reading[j][0][0];
        if (!IsDefinedFloat(applied) || !valid(applied, j)) {
            r.Ratio[j].fill(NO_VALUE_FLOAT);
            continue;
        }
        // Both tests handed in by the callers reject 0, so the division is defined. With 200 V
        // applied, a reading of 100 V gives a ratio of 0.5.
        const float scale = 1.0f / applied;
        r.Ratio[j][0] = 1.0f;
        for (size_t k = 1; k < MB_POSITIONS; ++k) {
            const float v = reading[j][k][0];
            r.Ratio[j][k] = IsDefinedFloat(v) ? scale * v : NO_VALUE_FLOAT;
        }
    }
}

}  // namespace

// Position 0 is the applied pair: injection 0 shows positions 1, 0, 2 from left to right, so its
// applied pair stands in the middle column. An index out of range also gives 0, which a caller
// can't tell from a real position 0.
int MbPositionOfColumn(int injection, int column) {
    static constexpr int kPosition[MB_INJECTIONS][3] = {{1, 0, 2}, {0, 1, 2}, {1, 2, 0}};
    if (injection < 0 || injection >= MB_INJECTIONS || column < 0 || column >= 3) {
        return 0;
    }
    return kPosition[injection][column];
}

// Must agree with the table above: for each injection, the column named here is the one where that
// table holds 0.
int MbAppliedColumn(int injection) {
    static constexpr int kColumn[MB_INJECTIONS] = {1, 0, 2};
    return injection >= 0 && injection < MB_INJECTIONS ? kColumn[injection] : 0;
}

// Reset empties the record frame and leaves m_pending alone, here and on later calls.
CMeasDataMB::CMeasDataMB(const CStoreContext& context, CMeasStatus* pStatus)
    : m_context(context), m_pStatus(pStatus), m_frame(kAppMB, pStatus) {
    Reset();
}

// Without a live status the tap is -1, and results stored then all share that key.
int CMeasDataMB::GetCurrentTap() const {
    return m_pStatus != nullptr ? m_pStatus->GetTap(0) : -1;
}

int CMeasDataMB::FindRecord(int tap) const {
    return m_frame.FindLast([tap](const CMBRecord& r) { return r.TapIndex == tap; });
}

void CMeasDataMB::StampTime() {
    m_pending.Time = CurrentTimeValue();
}

// Key, names, column texts, time, frequency and applied voltage stay. A step time of 0 is what
// marks a step as not measured.
void CMeasDataMB::ClearPending() {
    for (size_t j = 0; j < MB_INJECTIONS; ++j) {
        m_pending.StepTime[j].fill(0);
        m_pending.Ratio[j].fill(0.0f);
        m_pending.Current[j].fill(0.0f);
        for (auto& reading : m_pending.Reading[j]) {
            reading.fill(0.0f);
        }
    }
}

void CMeasDataMB::BuildNames(const MbLiveValues& live) {
    m_pending.Frequency = live.Frequency;
    m_pending.AppliedVoltage = live.Voltage;
    m_pending.Reading = live.Pairs;
    for (size_t j = 0; j < MB_INJECTIONS; ++j) {
        // There is one current per injection, so its three positions get the same value and a
        // reader may take position 0 for the whole injection.
        m_pending.Current[j].fill(live.PhaseCurrent[j]);
    }
    // All injections need a positive applied voltage here, a stricter test than the one in
    // Evaluate.
    ComputeRatios(m_pending, m_pending.Reading,
                  [](float applied, size_t) { return applied > 0.0f; });
    const CDutData& dut = m_context.dut;
    m_pending.TapIndex = GetCurrentTap();
    m_pending.TapName = dut.GetTapName(0, m_pending.TapIndex);
    m_pending.WindingName = dut.GetWindingName(0);
    m_pending.TapText = m_pending.WindingName;
    // With a tap changer, winding "HV" and tap "5" give "HV:5"; without one the text is just "HV".
    if (dut.HasTapChanger(0)) {
        m_pending.TapText += L":" + m_pending.TapName;
    }
}

// Sets neither the tap key nor the column texts of the caller's record.
void CMeasDataMB::Evaluate(CMBRecord& record, int n) {
    const int64_t now = CurrentTimeValue();
    record.Frequency = m_pending.Frequency;
    record.TapText = m_pending.TapText;
    record.AppliedVoltage = m_pending.AppliedVoltage;
    record.Time = now;
    if (n < 0) {
        for (size_t j = 0; j < MB_INJECTIONS; ++j) {
            m_pending.StepTime[j].fill(0);
            record.StepTime[j].fill(0);
        }
    } else {
        // Step code 21 means injection 2, position 1. The clamps keep a code such as 35 inside the
        // arrays: it lands on injection 2, position 2.
        const auto j = static_cast<size_t>(std::clamp(n / 10, 0, MB_INJECTIONS - 1));
        const auto k = static_cast<size_t>(std::clamp(n - 10 * (n / 10), 0, MB_POSITIONS - 1));
        m_pending.StepTime[j][k] = now;
        record.StepTime[j][k] = now;
    }
    record.Reading = m_pending.Reading;
    record.Current = m_pending.Current;
    if (n >= 0) {
        for (int j = 0; j < MB_INJECTIONS; ++j) {
            for (int k = 0; k < MB_POSITIONS; ++k) {
                // Marks the steps up to n as measured, whatever the record held before: n = 11
                // covers codes 0, 1, 2, 10 and 11. Later steps keep the times they had.
                if (10 * j + k <= n) {
                    record.StepTime[static_cast<size_t>(j)][static_cast<size_t>(k)] = now;
                }
            }
        }
    }
    // While running, injection 0 needs a positive applied voltage and the others only one
    // that is not 0, as the live display always had it.
    ComputeRatios(record, m_pending.Reading, [](float applied, size_t j) {
        return j == 0 ? applied > 0.0f : applied != 0.0f;
    });
}

bool CMeasDataMB::AddRecord(int& slot) {
    slot = -1;
    // With overwriting on, a tap that already has a record gets its slot back, even in a full
    // store; otherwise the result goes behind the last record.
    if (m_context.setup.GetOverwriteMB() != 0) {
        slot = FindRecord(m_pending.TapIndex);
    }
    if (slot < 0) {
        slot = GetCount();
    }
    if (!CStoreFrame<CMBRecord, MB_RECORD_COUNT>::IsSlot(slot)) {
        return false;
    }
    CMBRecord& r = GetRecord(slot);
    r = m_pending;
    // The step times of the run give way to the one stamped time, so a nonzero stamp makes all
    // steps of the stored record count as measured.
    for (auto& row : r.StepTime) {
        row.fill(m_pending.Time);
    }
    m_frame.SetDataPresent(true);
    return true;
}

// The argument is a bit value, not an index: 2, 4 and 8 are the three phase terminals and 1 is the
// neutral.
std::wstring CMeasDataMB::GetTerminalText(int bit) const {
    switch (bit) {
        case 2:
            return m_context.dut.GetTerminalLabel(0, 0);
        case 4:
            return m_context.dut.GetTerminalLabel(0, 1);
        case 8:
            return m_context.dut.GetTerminalLabel(0, 2);
        case 1:
            return m_context.dut.GetTerminalLabel(0, DUT_NEUTRAL_TERMINAL);
        default:
            return {};
    }
}

// A mode or middle phase without a branch leaves texts as the caller passed them.
void CMeasDataMB::BuildInjectionTexts(int mode, int middlePhase,
                                      std::array<std::wstring, 3>& texts) const {
    auto pair = [this](int a, int b) { return GetTerminalText(a) + L"-" + GetTerminalText(b); };
    const std::wstring ab = pair(2, 4);
    const std::wstring bc = pair(4, 8);
    const std::wstring ca = pair(8, 2);
    // One branch per mode and middle phase, each naming its three pairs in order: mode 2 and
    // middle phase 1 of mode 1 happen to inject into the same ones.
    // NOLINTBEGIN(bugprone-branch-clone)
    if (mode == 3) {
        texts = {pair(2, 1), pair(4, 1), pair(8, 1)};
    } else if (mode == 2) {
        texts = {ab, bc, ca};
    } else if (mode == 1 && middlePhase == 0) {
        texts = {ca, ab, bc};
    } else if (mode == 1 && middlePhase == 1) {
        texts = {ab, bc, ca};
    } else if (mode == 1 && middlePhase == 2) {
        texts = {bc, ca, ab};
    }
    // NOLINTEND(bugprone-branch-clone)
}

// For an unknown mode the earlier column texts stay, while the middle phase is still replaced.
void CMeasDataMB::SetMode(int mode, int middlePhase) {
    BuildInjectionTexts(mode, middlePhase, m_pending.ColumnText);
    m_pending.MiddlePhase = middlePhase;
}

std::wstring CMeasDataMB::BuildTableText(int mode, int middlePhase) const {
    std::array<std::wstring, 3> texts;
    BuildInjectionTexts(mode, middlePhase, texts);
    return texts[0] + L" | " + texts[1] + L" | " + texts[2];
}

std::wstring CMeasDataMB::GetName(int i) const {
    return i >= 0 && i < 3 ? m_pending.ColumnText[static_cast<size_t>(i)] : std::wstring();
}
