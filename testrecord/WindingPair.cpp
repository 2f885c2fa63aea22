/*
 * Resolves a winding pair to two windings and derives terminal labels and rated voltages from the
 * definition. An unknown pair gives First -1, which BuildTerminalName tests before it asks the
 * definition for a label.
 */
#include "testrecord/WindingPair.h"

#include "foundation/NoValue.h"
#include "testrecord/DutData.h"

CWindingPair GetPairWindings(int pair) {
    switch (pair) {
        case 0:
            return {0, 1};
        case 1:
            return {0, 2};
        case 2:
            return {1, 2};
        default:
            return {};
    }
}

std::wstring BuildTerminalName(const CDutData& dut, int pair, uint8_t code) {
    const CWindingPair windings = GetPairWindings(pair);
    if (windings.First < 0) {
        return {};
    }
    // The low four bits belong to the first winding, the high four to the second: pair 1 with 0x40
    // gives winding 2, terminal 1. A mixed code such as 0x41 matches no case and gives an empty
    // label.
    const int winding = (code & 0x0F) != 0 ? windings.First : windings.Second;
    switch (code) {
        case 0x01:
        case 0x10:
            return dut.GetTerminalLabel(winding, DUT_NEUTRAL_TERMINAL);
        case 0x02:
        case 0x20:
            return dut.GetTerminalLabel(winding, 0);
        case 0x04:
        case 0x40:
            return dut.GetTerminalLabel(winding, 1);
        case 0x08:
        case 0x80:
            return dut.GetTerminalLabel(winding, 2);
        default:
            return {};
    }
}

float GetRatedWindingVoltage(const CDutData& dut, int winding, int tap) {
    if (winding < 0 || winding >= DUT_WINDING_COUNT) {
        return NO_VALUE_FLOAT;
    }
    if (!dut.HasTapChanger(winding)) {
        return dut.GetNominalVoltage(winding);
    }
    if (tap < 0 || tap >= dut.GetTapCount(winding)) {
        return NO_VALUE_FLOAT;
    }
    return dut.GetTap(winding, tap).m_fVoltage;
}
