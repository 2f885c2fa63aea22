#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "foundation/MyBinFile.h"
#include "testrecord/DutData.h"
#include "testrecord/StoreTable.h"
#include "testrecord/TestData.h"
#include "testrecord/TestFile.h"
#include "testrecord/TestRecord.h"

// A test with results in all nine applications, each value chosen so that its screen text is
// known: the report and the command that writes it are checked against these texts.
namespace crafted_test {

inline constexpr int64_t kTime = 1700000000;  // 2023-11-14 22:13:20 UTC

// The three phases of winding 0 (delta) at its one tap; the third lies 3.5 % above the mean of
// the three, beyond the 2 % of the phase balance.
inline constexpr std::array<float, 3> kResistances{0.12345f, 0.1235f, 0.13f};

inline void FillResistance(CMeasDataRes& store) {
    for (int p = 0; p < 3; ++p) {
        CResRecord& r = store.GetRecord(p);
        r.m_time = kTime + p;
        r.m_nWinding = 0;
        r.m_nPhase = p;
        r.m_strDescription = L"HV phase " + std::to_wstring(p + 1);
        r.m_fCurrent = 5.0f;
        r.m_fMeanTemp = 21.5f;
        r.m_fResistance = kResistances.at(static_cast<size_t>(p));
    }
}

inline void FillTemperatureRise(CMeasDataRis& store) {
    CRisDataSet& set = store.GetRecord(0);
    set.nStartTime = kTime;
    set.nInterval = 60;
    for (int j = 0; j < 2; ++j) {
        CRisSample& s = set.aSamples[static_cast<size_t>(j)];
        s.nElapsed = 60 * j;
        s.nNumber = j + 1;
        s.afMean.fill(NO_VALUE_FLOAT);
        s.afMean[MEAN_AMBIENT] = 18.25f + static_cast<float>(j);
        s.afMean[MEAN_OIL] = 43.5f + static_cast<float>(j);
        s.afGradient.fill(0.75f);
    }
}

inline void FillHeatRun(CMeasDataHR& store) {
    CHRSeries& series = store.GetRecord(0);
    series.nTime = kTime;
    series.nWinding = 0;
    series.nTap = -1;
    series.nPhase = 0;
    series.strName = L"Cooling HV";
    series.nInterval = 30;
    for (int j = 0; j < 3; ++j) {
        CHRSample& s = series.aSamples[static_cast<size_t>(j)];
        s.nElapsed = 30 * j;
        s.nNumber = j + 1;
        s.fCurrent = 10.0f;
        s.fAverageTemp = 55.5f;
        s.fResistance = 0.16f - 0.004f * static_cast<float>(j);
    }
}

inline void FillDemagnetisation(CMeasDataDem& store) {
    CDemRecord& r = store.GetRecord(0);
    r.m_time = kTime;
    r.m_nWinding = 0;
    r.m_nPhase = 0;
    r.m_nCycles = 17;
    r.m_nDuration = 125;
}

// The phase shifts of clock 11 (330 degrees), as the default definition declares.
inline void FillVectorGroup(CMeasDataVGD& store) {
    store.SetId(0);
    VgdLiveValues live;
    live.Shift = {330.0f, 330.0f, 330.0f};
    live.SecondaryNeutral = true;
    live.Voltage = 10.0f;
    live.Frequency = 55.0f;
    store.TakeLiveValues(live);
    (void)store.Evaluate();
    store.StampTime();
    int index = -1;
    (void)store.AddRecord(&index);
}

// Phase 1 within the 0.5 % of the declared ratio, phase 2 beyond it.
inline void FillTurnsRatio(CMeasDataTR& store) {
    for (int p = 0; p < 2; ++p) {
        CTRRecord& r = store.GetRecord(p);
        r.Time = kTime + p;
        r.Description = L"HV-LV phase " + std::to_wstring(p + 1);
        r.WindingName1 = L"HV";
        r.WindingName2 = L"LV";
        r.ConnectionText = p == 0 ? L"1U-1V / 2U-2N" : L"1V-1W / 2V-2N";
        r.PhaseIndex = p;
        r.Voltage = 100.0f;
        r.Current = 1.25f;
        r.RatioTurns = p == 0 ? 25.0125f : 25.2f;
        r.RatioVolts = p == 0 ? 43.3229f : 43.6477f;
        r.TurnsRatioDeviation = p == 0 ? 0.05f : 0.8f;
        r.VoltsRatioDeviation = r.TurnsRatioDeviation;
        r.PhaseAngle = 0.02f;
    }
}

inline void FillMagneticBalance(CMeasDataMB& store) {
    CMBRecord& r = store.GetRecord(0);
    r.Time = kTime;
    r.TapText = L"Tap 5";
    r.ColumnText = {L"1U-1V", L"1V-1W", L"1W-1U"};
    r.AppliedVoltage = 200.0f;
    r.Frequency = 55.0f;
    for (size_t j = 0; j < MB_INJECTIONS; ++j) {
        r.Current[j].fill(0.5f);
        for (size_t k = 0; k < MB_POSITIONS; ++k) {
            r.StepTime[j][k] = kTime;
            r.Reading[j][k] = {k == 0 ? 200.0f : 100.0f, 0.0f};
            r.Ratio[j][k] = k == 0 ? 1.0f : 0.5f;
        }
    }
}

inline void FillTapChanger(CMeasDataTC& store) {
    store.StartPending(0, 0, 1, 0, L"1->2:1U-1V", L"1->2:1V-1W", L"1->2:1W-1U", 5.0f);
    TcLiveValues live;
    live.Resistance = {0.2468f, 0.0f, 0.0f};
    live.Current = {4.99f, 0.0f};
    live.Voltage = {1.2315f, 0.0f};
    store.TakeBeforeValues(live);
    store.StampTime();
    (void)store.Evaluate(nullptr, false);
}

inline void FillImpedance(CMeasDataSCI& store) {
    CSCIRecord& r = store.GetRecord(0);
    r.Time = kTime;
    r.SinglePhase = 1;
    r.PhaseTime[0] = kTime;
    r.PhaseDescription[0] = L"HV-LV short";
    r.ShortText[0] = L"LV";
    r.Voltage[0] = 12.5f;
    r.Current[0] = 2.5f;
    r.Impedance[0] = 5.125f;
    r.Epsilon[0] = 8.75f;
    r.Frequency = 50.0f;
}

inline void Fill(CTestData& test) {
    test.m_tCreated = kTime - 3600;
    test.m_tSaved = kTime + 3600;
    CDutData& dut = test.GetDutData();
    dut.SetType(L"ONAN 630");
    dut.SetSerialNumber(L"T-4711");
    dut.SetVoltagesAvailable(true);
    dut.SetNominalVoltage(0, 10000.0f);
    dut.SetNominalVoltage(1, 400.0f);
    dut.SetRatedPower(0, 630000.0f);
    dut.SetRatedPower(1, 630000.0f);
    const CTestStores stores = TestStoresOf(test);
    FillResistance(stores.Get<APP_RES>());
    FillTemperatureRise(stores.Get<APP_RIS>());
    FillHeatRun(stores.Get<APP_HR>());
    FillDemagnetisation(stores.Get<APP_DEM>());
    FillVectorGroup(stores.Get<APP_VGD>());
    FillTurnsRatio(stores.Get<APP_TR>());
    FillMagneticBalance(stores.Get<APP_MB>());
    FillTapChanger(stores.Get<APP_TC>());
    FillImpedance(stores.Get<APP_SCI>());
}

// Saves the test as a test file at the device path, as File > Save writes one.
[[nodiscard]] inline bool Save(CTestData& test, std::wstring_view path) {
    CMyBinFile file;
    if (!file.OpenWrite(path, nullptr)) {
        return false;
    }
    return RunGuarded([&] {
        file.WriteWord(TEST_ARCHIVE_VERSION);
        WriteTestRecordTo(file, TestRecordPartsOf(test), false);
        file.Close();
    });
}

}  // namespace crafted_test
