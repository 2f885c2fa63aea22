/*
 * Fills one hardware status snapshot from a supply, an acquisition engine and a safety monitor set
 * up by hand, then checks where each input lands. No converter or board is attached, so the values
 * come from the setters and constructor defaults alone.
 */
#include "instrument/HwStatusSnapshot.h"

#include <gtest/gtest.h>

#include "instrument/CoreCodes.h"
#include "instrument/core/AdcEngine.h"
#include "instrument/core/MainSupply.h"
#include "instrument/core/SafetyMonitor.h"

namespace {

using S = CHwStatusSnapshot;

// The settings of the three power sections land in their own row and column, and the
// acquisition, alarm and core values beside them.
TEST(HwStatusSnapshot, EachValueInItsRowAndColumn) {
    CMainSupply supply;
    // All nine settings differ, so a swapped row or column cannot pass unnoticed.
    ASSERT_TRUE(supply.SetChannel(0, {.voltageV = 12.0f, .absorbV = 3.0f, .currentA = 1.5f}));
    ASSERT_TRUE(supply.SetChannel(1, {.voltageV = 20.0f, .absorbV = 4.0f, .currentA = 2.5f}));
    ASSERT_TRUE(supply.SetChannel(2, {.voltageV = 40.0f, .absorbV = 5.0f, .currentA = 10.0f}));
    CAdcEngine adc;
    // The two shifts differ because the snapshot carries a single filter value: the first, 7, not
    // 9.
    adc.SetFilterShifts(7, 9);
    adc.SetHold(CAdcEngine::Ranging::Follow);
    CSafetyMonitor safety;
    safety.SetOverCurrentInput(true);

    S snapshot;
    // Stale non-zero samples prove that the fill overwrites the field with zeros instead of
    // leaving it untouched.
    snapshot.anSamples = {1, 2, 3, 4};
    FillHwStatusSnapshot(snapshot, adc, supply, safety, CCoreCodes::STATUS_MEASURING, 0x1000);

    struct Cell {
        int row;
        int column;
        float value;
    };
    const Cell settings[] = {
        {S::ROW_U_CHARGE, 0, 12.0f},   {S::ROW_U_CHARGE, 1, 20.0f},   {S::ROW_U_CHARGE, 2, 40.0f},
        {S::ROW_U_DISCHARGE, 0, 3.0f}, {S::ROW_U_DISCHARGE, 1, 4.0f}, {S::ROW_U_DISCHARGE, 2, 5.0f},
        {S::ROW_CURRENT, 0, 1.5f},     {S::ROW_CURRENT, 1, 2.5f},     {S::ROW_CURRENT, 2, 10.0f}};
    for (const Cell& cell : settings) {
        EXPECT_FLOAT_EQ(snapshot.afSetting[cell.row][cell.column], cell.value)
            << cell.row << "," << cell.column;
    }
    EXPECT_EQ(snapshot.nFilter, 7);
    EXPECT_EQ(snapshot.bAutoRange, 1);
    // No read has delivered samples yet.
    EXPECT_EQ(snapshot.anSamples, (std::array<uint16_t, 4>{}));
    // The over-current input sets only the first of the pair; the over-voltage pair below stays
    // clear.
    EXPECT_EQ(snapshot.abAlarm[S::ALARM_SUPPLY_OCP], (std::array<uint8_t, 2>{1, 0}));
    EXPECT_EQ(snapshot.abAlarm[S::ALARM_OVP], (std::array<uint8_t, 2>{0, 0}));
    EXPECT_EQ(snapshot.abGeneral[S::GEN_MAIN_PS1], 0);
    EXPECT_EQ(snapshot.nCoreState, CCoreCodes::STATUS_MEASURING);
    EXPECT_EQ(snapshot.nCoreError, 0x1000);
}

}  // namespace
