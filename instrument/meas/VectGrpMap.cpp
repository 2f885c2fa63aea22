/*
 * Turns a measurement definition into a queue of connections, one HV and one LV entry per phase,
 * each with its terminals, source mode and shorting mask. Define stores the definition and
 * rebuilds the queue: winding codes come first, then the modes, and last the decoding of the codes
 * into terminal bits, which depends on both. The remaining non-static methods work on m_current,
 * which building the queue does not touch, so it has to hold an entry of the present definition
 * before they are called.
 */
#include "instrument/meas/VectGrpMap.h"

#include "instrument/SourceLimits.h"

namespace {

using Cell = std::array<uint8_t, 3>;
using Row = std::array<Cell, 3>;

// LV phase-pair codes by kind pair (kindHV x 5 + kindLV) and clock / 2 = 0, 1, 2; the clocks
// 6 to 11 are these with the polarity bit 0x20 flipped.
constexpr std::array<Row, 15> kPairTable{{
    {{{0x01, 0x02, 0x03}, {0x22, 0x23, 0x21}, {0x03, 0x01, 0x02}}},  // Y-Y
    {{{0x11, 0x12, 0x13}, {0x32, 0x33, 0x31}, {0x13, 0x11, 0x12}}},  // Y-Yn
    {{{0x22, 0x23, 0x21}, {0x03, 0x01, 0x02}, {0x21, 0x22, 0x23}}},  // Y-D
    {{{0x01, 0x02, 0x03}, {0x22, 0x23, 0x21}, {0x03, 0x01, 0x02}}},  // Y-Z
    {{{0x32, 0x33, 0x31}, {0x13, 0x11, 0x12}, {0x31, 0x32, 0x33}}},  // Y-Zn
    {{{0x01, 0x02, 0x03}, {0x22, 0x23, 0x21}, {0x03, 0x01, 0x02}}},  // Yn-Y
    {{{0x11, 0x12, 0x13}, {0x32, 0x33, 0x31}, {0x13, 0x11, 0x12}}},  // Yn-Yn
    {{{0x01, 0x02, 0x03}, {0x22, 0x23, 0x21}, {0x03, 0x01, 0x02}}},  // Yn-D
    {{{0x01, 0x02, 0x03}, {0x22, 0x23, 0x21}, {0x03, 0x01, 0x02}}},  // Yn-Z
    {{{0x11, 0x12, 0x13}, {0x32, 0x33, 0x31}, {0x13, 0x11, 0x12}}},  // Yn-Zn
    {{{0x01, 0x02, 0x03}, {0x22, 0x23, 0x21}, {0x03, 0x01, 0x02}}},  // D-Y
    {{{0x32, 0x33, 0x31}, {0x13, 0x11, 0x12}, {0x31, 0x32, 0x33}}},  // D-Yn
    {{{0x01, 0x02, 0x03}, {0x22, 0x23, 0x21}, {0x03, 0x01, 0x02}}},  // D-D
    {{{0x01, 0x02, 0x03}, {0x22, 0x23, 0x21}, {0x03, 0x01, 0x02}}},  // D-Z
    {{{0x32, 0x33, 0x31}, {0x13, 0x11, 0x12}, {0x31, 0x32, 0x33}}},  // D-Zn
}};

// Together with IsMappedHV this keeps kindHV x 5 + kindLV inside the 15 rows of the table; the
// kinds must stay numbered in the table's order, where D-Zn is 2 x 5 + 4 = 14.
bool IsThreePhaseLV(int kind) {
    return kind >= VG_KIND_Y && kind <= VG_KIND_ZN;
}

bool IsMappedHV(int kind) {
    return kind >= VG_KIND_Y && kind <= VG_KIND_D;
}

// The two terminals of a phase-pair code as terminal numbers 0 (neutral) to 3; none for codes
// outside the table.
bool PairTerminals(uint8_t code, int& a, int& b) {
    const int phase = code & 0x0F;
    if (phase < 1 || phase > 3) {
        return false;
    }
    // The next phase wraps, so code 0x03 joins terminal 3 to 1. Forms 2 and 3 are forms 0 and 1
    // with the ends exchanged, which is why flipping bit 0x20 reverses a pair: 0x23 gives 1 to 3.
    const int next = phase % 3 + 1;
    switch (code >> 4) {
        case 0x0:
            a = phase;
            b = next;
            return true;
        case 0x1:
            a = phase;
            b = 0;
            return true;
        case 0x2:
            a = next;
            b = phase;
            return true;
        case 0x3:
            a = 0;
            b = phase;
            return true;
        default:
            return false;
    }
}

}  // namespace

// Gives 0 for a combination without a connection; PairTerminals rejects that code, so such an
// entry ends up with no terminals selected.
uint8_t CVectGrpMap::Lookup(int kindHV, int kindLV, int clock, int phase) {
    if (clock == 12) {
        clock = 0;
    }
    if (clock < 0 || clock > 11) {
        return 0;
    }
    if (IsThreePhaseLV(kindLV)) {
        if (!IsMappedHV(kindHV) || phase < 0 || phase > 2) {
            return 0;
        }
        // An odd clock shares the cell of the even clock below it. Y-D at clock 11, phase 0: half
        // is 5, 5 % 3 selects the third cell with 0x21, and the flip for half >= 3 gives 0x01.
        const int half = clock / 2;
        const uint8_t code = kPairTable[kindHV * 5 + kindLV][half % 3][phase];
        return half >= 3 ? static_cast<uint8_t>(code ^ 0x20) : code;
    }
    if (kindHV == VG_KIND_SINGLE && kindLV == VG_KIND_SINGLE) {
        return clock != 0 ? 0x31 : 0x11;
    }
    return 0;
}

// Maps one phase terminal's bit to the bits of the other two phases on the same side, for example
// 2 to 4 + 8 = 12 and 64 to 32 + 128 = 160. The neutral bits 1 and 16 map to themselves, and a
// value that is not a single bit gives 0.
uint8_t CVectGrpMap::BitToCode(uint8_t bit) {
    switch (bit) {
        case 1:
            return 1;
        case 2:
            return 12;
        case 4:
            return 10;
        case 8:
            return 6;
        case 16:
            return 16;
        case 32:
            return 192;
        case 64:
            return 160;
        case 128:
            return 96;
        default:
            return 0;
    }
}

void CVectGrpMap::Define(const MeasDefinition& def) {
    m_def = def;
    BuildConnections();
}

// Queue entries are built with VoltageLimit 1, so the voltages of the definition hold until that
// flag has been cleared in the current entry.
void CVectGrpMap::ReleaseVoltageLimit() {
    if (m_current.VoltageLimit == 0) {
        m_current.VoltsHV = SOURCE_WHOLE_VOLTAGE_V;
        m_current.VoltsLV = SOURCE_WHOLE_VOLTAGE_V;
    }
}

void CVectGrpMap::BuildConnections() {
    m_nQueueIndex = 0;
    // The queue is derived from this copy, and LvChargeHvLimit later reads the LV kind from it, so
    // both see the same definition.
    m_work = m_def;
    const MeasDefinition& d = m_work;
    // The low-current mode wins over tap changing: at 5 A with NoLowCurrentMode 0 the result is
    // Hv16A100V even when TapMode is 1, while at 10 A the same TapMode gives HvTapChange.
    const RequestMode hvMode = d.CurrentHV <= 8.0f && d.NoLowCurrentMode == 0
                                   ? RequestMode::Hv16A100V
                               : d.TapMode == 1 ? RequestMode::HvTapChange
                                                : RequestMode::Hv32A50V;
    const RequestMode lvMode = d.CurrentLV <= 8.0f && d.NoLowCurrentMode == 0
                                   ? RequestMode::Lv16A100V
                               : d.TapMode == 1 ? RequestMode::LvTapChange
                                                : RequestMode::Lv32A50V;
    const bool highHV = d.CurrentHV > SOURCE_16A_CURRENT_MAX || d.NoLowCurrentMode != 0;
    const bool highLV = d.CurrentLV > SOURCE_16A_CURRENT_MAX || d.NoLowCurrentMode != 0;
    const bool autoTr = d.AutoTr != 0;

    for (MeasDefinitionExt& e : m_aQueue) {
        // Each entry starts from defaults, so no mode, code or shorting mask survives from the
        // previous definition.
        e = MeasDefinitionExt{};
        e.CurrentHV = d.CurrentHV;
        e.CurrentLV = d.CurrentLV;
        e.VoltsHV = d.VoltsHV;
        e.VoltsLV = d.VoltsLV;
        e.VoltageLimit = 1;
        e.ModeFlag = d.TapMode;
        e.EngineParam = d.EngineParam;
        if (d.ModeYN != 0) {
            // Bit 0 stands for a Yn winding on the HV side and bit 1 for one on the LV side, so
            // Yn-Yn gives 3. A nonzero value is what lets CompleteSwitchCodes act.
            e.YNMode = static_cast<uint8_t>((d.KindHV == VG_KIND_YN ? 1 : 0) +
                                            (d.KindLV == VG_KIND_YN ? 2 : 0));
        }
    }
    // Even positions hold the HV entries and odd ones the LV entries, so phase 2 uses positions 4
    // and 5.
    auto hvEntry = [this](int phase) -> MeasDefinitionExt& { return m_aQueue[2 * phase]; };
    auto lvEntry = [this](int phase) -> MeasDefinitionExt& { return m_aQueue[2 * phase + 1]; };

    const bool single = d.KindHV == VG_KIND_SINGLE;
    const bool threePhase = IsMappedHV(d.KindHV) && IsThreePhaseLV(d.KindLV);
    // Shorts the side on which no phase is selected. The masks follow the bit layout of
    // DecodeTerminals, with HV terminals in the low four bits and LV terminals in the high four;
    // with both sides selected nothing is shorted.
    if (d.ShortUnused != 0 && !autoTr) {
        const bool anyHV = d.PhaseHV[0] || d.PhaseHV[1] || d.PhaseHV[2];
        const bool anyLV = d.PhaseLV[0] || d.PhaseLV[1] || d.PhaseLV[2];
        if (single && d.KindLV == VG_KIND_SINGLE) {
            if (d.PhaseHV[0] && !d.PhaseLV[0]) {
                m_aQueue[0].OutShort = 0xF0;
            } else if (!d.PhaseHV[0] && d.PhaseLV[0]) {
                m_aQueue[1].OutShort = 0x0F;
            }
        } else if (threePhase) {
            for (int p = 0; p < 3; ++p) {
                if (anyHV && !anyLV) {
                    hvEntry(p).OutShort = 0xF0;
                } else if (anyLV && !anyHV) {
                    lvEntry(p).OutShort = 0x0F;
                }
            }
        }
    }
    // A single-phase winding ends on its neutral terminal, on the HV side as on the LV side
    // and as the ratio sequences connect it.
    const bool neutralHV = d.KindHV == VG_KIND_YN || d.KindHV == VG_KIND_ZN || single;
    for (int p = 0; p < 3; ++p) {
        const auto code = static_cast<uint8_t>((neutralHV ? 0x11 : 0x01) + p);
        // Both entries of a phase carry the same HV code, whichever side is measured.
        hvEntry(p).WindingHV = code;
        lvEntry(p).WindingHV = code;
    }

    if (single) {
        const int clock = d.Clock == 12 ? 0 : d.Clock;
        const uint8_t lvCode = clock != 0 ? 0x31 : 0x11;
        m_aQueue[0].WindingLV = lvCode;
        m_aQueue[1].WindingLV = lvCode;
        const bool hvA = d.PhaseHV[0] != 0;
        const bool lvA = d.PhaseLV[0] != 0 && d.KindLV == VG_KIND_SINGLE;
        if (hvA && !lvA) {
            m_aQueue[0].MeasMode = hvMode;
        } else if (lvA && !hvA) {
            m_aQueue[1].MeasMode = lvMode;
        } else if (hvA && lvA) {
            // With both sides selected, a joint mode occupies the HV entry alone. Currents too
            // high for it, or AutoTr with unequal currents, split the work into one entry per
            // side.
            if (!highHV && !highLV && !autoTr) {
                m_aQueue[0].MeasMode = RequestMode::Dual16A50V;
            } else if (autoTr && d.CurrentHV == d.CurrentLV) {
                m_aQueue[0].MeasMode = RequestMode::Classic2R;
                m_aQueue[1].MeasMode = RequestMode::None;
            } else {
                m_aQueue[0].MeasMode = hvMode;
                m_aQueue[1].MeasMode = lvMode;
            }
        }
    } else if (IsMappedHV(d.KindHV) && !IsThreePhaseLV(d.KindLV)) {
        for (int p = 0; p < 3; ++p) {
            if (d.PhaseHV[p]) {
                hvEntry(p).MeasMode = hvMode;
            }
        }
    } else if (threePhase) {
        std::array<bool, 3> paired{};
        for (int p = 0; p < 3; ++p) {
            const uint8_t code = Lookup(d.KindHV, d.KindLV, d.Clock, p);
            hvEntry(p).WindingLV = code;
            lvEntry(p).WindingLV = code;
            // The LV selection is checked for the phase named by the code, not for p. In Y-D at
            // clock 1, HV phase 0 gets code 0x22, so PhaseLV[1] decides whether it is paired. A
            // code of 0 gives -1 and leaves the phase unpaired.
            const int lvPhase = (code & 3) - 1;
            paired[p] = lvPhase >= 0 && d.PhaseLV[lvPhase] != 0;
        }
        RequestMode joint = RequestMode::None;
        // AutoTr reads both sides with the HV side's current, or each alone: never both fed at
        // once, which the joint modes do.
        if (d.KindHV == VG_KIND_YN && d.KindLV == VG_KIND_D && d.ModeYN != 0 && !autoTr) {
            // Chosen before the currents are looked at, so high currents do not rule this mode
            // out.
            joint = RequestMode::YdnMode;
        } else if (highHV || highLV || autoTr) {
            for (int p = 0; p < 3; ++p) {
                const bool hv = d.PhaseHV[p] != 0;
                if (hv && paired[p] && autoTr && d.CurrentHV == d.CurrentLV) {
                    hvEntry(p).MeasMode = RequestMode::Classic2R;
                    lvEntry(p).MeasMode = RequestMode::None;
                    continue;
                }
                if (hv) {
                    hvEntry(p).MeasMode = hvMode;
                }
                if (paired[p]) {
                    lvEntry(p).MeasMode = lvMode;
                }
            }
        } else {
            joint = RequestMode::Dual16A50V;
        }
        // A phase selected on one side alone falls back to that side's own mode, since a joint
        // mode needs both windings.
        if (joint != RequestMode::None) {
            for (int p = 0; p < 3; ++p) {
                const bool hv = d.PhaseHV[p] != 0;
                if (hv && paired[p]) {
                    hvEntry(p).MeasMode = joint;
                } else if (hv) {
                    hvEntry(p).MeasMode = hvMode;
                } else if (paired[p]) {
                    lvEntry(p).MeasMode = lvMode;
                }
            }
        }
    }
    // Has to come last, because the decoding reads the winding codes and also the mode set above.
    DecodeTerminals();
}

void CVectGrpMap::DecodeTerminals() {
    for (MeasDefinitionExt& e : m_aQueue) {
        int a = 0;
        int b = 0;
        e.SourceHV = {0, 0};
        if (PairTerminals(e.WindingHV, a, b)) {
            // Terminal numbers become single bits, neutral lowest: HV code 0x12 gives 4 and 1, LV
            // code 0x23 gives 0x20 and 0x80.
            e.SourceHV = {static_cast<uint8_t>(1 << a), static_cast<uint8_t>(1 << b)};
        }
        e.SourceLV = {0, 0};
        if (PairTerminals(e.WindingLV, a, b)) {
            e.SourceLV = {static_cast<uint8_t>(0x10 << a), static_cast<uint8_t>(0x10 << b)};
        }
        // The Yn-d mode feeds the HV winding from its neutral.
        if (e.MeasMode == RequestMode::YdnMode && e.SourceHV[1] == 1) {
            e.SourceHV = {e.SourceHV[1], e.SourceHV[0]};
            e.SourceLV = {e.SourceLV[1], e.SourceLV[0]};
        }
        // Copied after the exchange, so the multiplexer order matches the final source order.
        e.EngineMux[0] = e.SourceHV[0];
        e.EngineMux[1] = e.SourceHV[1];
        e.EngineMux[2] = e.SourceLV[0];
        e.EngineMux[3] = e.SourceLV[1];
    }
}

// Halves the HV limit when the current entry connects a Zn LV winding between a phase and neutral,
// in either direction; 100 V becomes 50 V. Phase-to-phase codes and other LV kinds keep the full
// value.
float CVectGrpMap::LvChargeHvLimit() const {
    const int pairKind = m_current.WindingLV >> 4;
    const bool toNeutral = pairKind == 0x1 || pairKind == 0x3;
    return m_work.KindLV == VG_KIND_ZN && toNeutral ? 0.5f * m_current.VoltsHV : m_current.VoltsHV;
}

void CVectGrpMap::CompleteSwitchCodes() {
    if (m_current.YNMode == 0) {
        return;
    }
    // Replaces the neutral end of a pair by the two phases the other end leaves free, so HV {2, 1}
    // becomes {2, 12}. A pair without neutral stays as it is, which also makes a second call
    // harmless. EngineMux keeps the values it was given before.
    auto complete = [](std::array<uint8_t, 2>& pair, uint8_t neutral) {
        if (pair[0] == neutral) {
            pair[0] = BitToCode(pair[1]);
        } else if (pair[1] == neutral) {
            pair[1] = BitToCode(pair[0]);
        }
    };
    complete(m_current.SourceHV, 1);
    complete(m_current.SourceLV, 16);
}
