/*
 * Gathers the supply's, the safety monitor's and the acquisition engine's values into one plain
 * structure for display. The function takes its sources as const references and no lock, so the
 * caller must run where these components do not change meanwhile; the core's one-second job fills
 * a local snapshot this way and publishes it under its own lock. Two small tables translate the
 * snapshot's row and channel order into the order the components use.
 */
#include "instrument/HwStatusSnapshot.h"

#include "instrument/core/AdcEngine.h"
#include "instrument/core/MainSupply.h"
#include "instrument/core/SafetyMonitor.h"

namespace {

// The records of U1, U2, I1 and I2.
constexpr std::array<int, CHwStatusSnapshot::CHANNELS> kChannelRecord{0, 1, 4, 5};

// Where each rail row finds its reading among a section's four, which the monitor keeps in the
// order +12 V, -12 V, +3.15 V, -2.0 V.
constexpr std::array<int, 4> kRailOfRow{2, 3, 0, 1};

uint8_t FlagByte(bool on) {
    return on ? 1 : 0;
}

}  // namespace

void FillHwStatusSnapshot(CHwStatusSnapshot& s, const CAdcEngine& adc, const CMainSupply& supply,
                          const CSafetyMonitor& safety, int coreState, int coreError) {
    using S = CHwStatusSnapshot;
    for (int p = 0; p < S::SUPPLIES; ++p) {
        s.afActual[S::ROW_U_CHARGE][p] = supply.GetReadingA(p);
        s.afActual[S::ROW_U_DISCHARGE][p] = supply.GetReadingB(p);
        s.afActual[S::ROW_CURRENT][p] = supply.GetReadingC(p);
        s.afSetting[S::ROW_U_CHARGE][p] = supply.GetValueA(p);
        s.afSetting[S::ROW_U_DISCHARGE][p] = supply.GetValueB(p);
        s.afSetting[S::ROW_CURRENT][p] = supply.GetValueC(p);
        for (int row = 0; row < S::ROW_COOLER; ++row) {
            // The monitor's rails lie in one flat list, four per section. Section 1, row 0 reads 4
            // * 1 + 2 = 6, that section's +3.15 V. ROW_COOLER bounds the loop and must not exceed
            // the four entries of kRailOfRow.
            s.afMonitor[row][p] = safety.GetRailReading(4 * p + kRailOfRow[row]);
        }
        s.afMonitor[S::ROW_COOLER][p] = safety.GetModuleTemperature(p);
    }
    s.abAdcOk = {FlagByte(safety.GetStatusA()), FlagByte(safety.GetStatusB()),
                 FlagByte(safety.GetStatusC())};

    for (int c = 0; c < S::CHANNELS; ++c) {
        // Records and channels are numbered differently: for c = 2 the record is number 4, while
        // the channel object below is number 2.
        const CAdcRecord& record = adc.GetRecord(kChannelRecord[c]);
        s.afChannel[S::ROW_DC][c] = record.Get10ms();
        s.afChannel[S::ROW_AC_RMS][c] = record.GetRms();
        s.afChannel[S::ROW_DC_CYCLE][c] = record.GetAvgMean();
        s.afChannel[S::ROW_FURTHER][c] = record.GetAvgAbs();
        const CAdcChannel& channel = adc.GetChannel(c);
        // Two words count as one sample, so 2000 words show as 1000; a channel without data shows
        // 0, whatever its word count.
        s.anSamples[c] = channel.HasData() ? channel.GetWordCount() / 2 : 0;
        s.abRange[c] = static_cast<uint8_t>(channel.GetRange());
    }
    s.bAutoRange = FlagByte(adc.IsAutoRange());
    s.nFilter = adc.GetFilterShift();
    s.nAcqState = adc.GetCurrentCommand();

    s.abGeneral = {FlagByte(safety.IsBoardCodeOk()), FlagByte(supply.GetEnable1()),
                   FlagByte(supply.GetEnable2()), FlagByte(safety.GetFanStage1()),
                   FlagByte(safety.GetFanStage2())};
    s.abAlarm[S::ALARM_OVP] = {FlagByte(safety.IsOvpActive()), FlagByte(safety.IsOvpLatched())};
    s.abAlarm[S::ALARM_SUPPLY_FAIL] = {FlagByte(safety.IsSupplyFaultLine()),
                                       FlagByte(safety.IsSupplyFail())};
    s.abAlarm[S::ALARM_COOLER_OTP] = {FlagByte(safety.IsCoolerOverTemperature()),
                                      FlagByte(safety.IsCoolerLatched())};
    s.abAlarm[S::ALARM_SUPPLY_OCP] = {FlagByte(safety.IsOverCurrentInput()),
                                      FlagByte(safety.IsOverCurrentLatched())};
    s.abAlarm[S::ALARM_EMERGENCY] = {FlagByte(safety.IsEmergency()),
                                     FlagByte(safety.IsAlarmLineB())};
    s.nCoreState = coreState;
    s.nCoreError = coreError;
}
