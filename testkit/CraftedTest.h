#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "foundation/MyBinFile.h"
#include "testrecord/DutData.h"
#include "testrecord/StoreTable.h"
#include "testrecord/TestData.h"
#include "testrecord/TestFile.h"
#include "testrecord/TestRecord.h"

// A test with results in all nine applications, each value chosen so that its screen text is
// known: the report and the command that writes it are checked against these texts. A larger
// size keeps these values and adds more in their pattern, so that a benchmark can take a test
// of a full factory acceptance's size whose texts are still known.
namespace crafted_test {

inline constexpr int64_t kTime = 1700000000;  // 2023-11-14 22:13:20 UTC

// Whether each tap changer transition keeps the curves it recorded.
enum class TransitionCurves { None, Recorded };

// How much a crafted test holds; the defaults give the small test the tests know.
struct Size {
    // Positions of the HV winding's tap changer. The winding resistance and the turns ratio are
    // measured at each, and the tap changer test goes up through them and back down. One: the
    // winding has no tap changer, and the tap changer test holds a single transition.
    int taps = 1;
    int ratioPhases = 2;
    int transitionPhases = 1;
    int riseSamples = 2;
    TransitionCurves curves = TransitionCurves::None;
};

// The HV winding's voltage at a tap over that at its first: the regulating winding steps by
// 1.25 % with the nominal position in the middle, so that turns ratio and resistance follow it.
inline float TapShare(int tap, int taps) {
    constexpr float kStep = 0.0125f;
    const auto share = [&](int t) { return 1.0f + kStep * static_cast<float>(taps / 2 - t); };
    return share(tap) / share(0);
}

// The three phases of winding 0 (delta) at its one tap; the third lies 3.5 % above the mean of
// the three, beyond the 2 % of the phase balance.
inline constexpr std::array<float, 3> kResistances{0.12345f, 0.1235f, 0.13f};

// Each tap of winding 0 with its three phases.
inline void FillResistance(CMeasDataRes& store, int taps = 1) {
    for (int t = 0; t < taps; ++t) {
        for (int p = 0; p < 3; ++p) {
            const int i = 3 * t + p;
            CResRecord& r = store.GetRecord(i);
            r.m_time = kTime + i;
            r.m_nWinding = 0;
            r.m_nTap = taps > 1 ? t : -1;
            r.m_nPhase = p;
            r.m_strDescription = L"HV phase " + std::to_wstring(p + 1);
            r.m_fCurrent = 5.0f;
            r.m_fMeanTemp = 21.5f;
            r.m_fResistance = kResistances.at(static_cast<size_t>(p)) * TapShare(t, taps);
        }
    }
}

// What sample j of a quantity that settles exponentially with the time constant `samples`
// has risen above sample 0, in steps of its first rise.
inline float Settled(int j, double samples) {
    return static_cast<float>((1.0 - std::exp(-j / samples)) / (1.0 - std::exp(-1.0 / samples)));
}

// The ambient rises by 1 degree and the oil by 1 degree in the first minute, and both settle.
inline void FillTemperatureRise(CMeasDataRis& store, int samples = 2) {
    CRisDataSet& set = store.GetRecord(0);
    set.nStartTime = kTime;
    set.nInterval = 60;
    for (int j = 0; j < samples; ++j) {
        CRisSample& s = set.aSamples[static_cast<size_t>(j)];
        s.nElapsed = 60 * j;
        s.nNumber = j + 1;
        s.afMean.fill(NO_VALUE_FLOAT);
        s.afMean[MEAN_AMBIENT] = 18.25f + Settled(j, 2.0);
        s.afMean[MEAN_OIL] = 43.5f + Settled(j, 40.0);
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

// Per phase: the connection, the turns and voltage ratios at the first tap and the deviation
// from the declared ratio; phase 1 within the 0.5 % of the declared ratio, phase 2 beyond it.
struct RatioPhase {
    const wchar_t* connection;
    float turns;
    float volts;
    float deviation;
};
inline constexpr std::array<RatioPhase, 3> kRatioPhases{{
    {L"1U-1V / 2U-2N", 25.0125f, 43.3229f, 0.05f},
    {L"1V-1W / 2V-2N", 25.2f, 43.6477f, 0.8f},
    {L"1W-1U / 2W-2N", 25.0375f, 43.3662f, 0.15f},
}};

// Each tap of winding 0 with `phases` phases.
inline void FillTurnsRatio(CMeasDataTR& store, int taps = 1, int phases = 2) {
    for (int t = 0; t < taps; ++t) {
        for (int p = 0; p < phases; ++p) {
            const int i = phases * t + p;
            const RatioPhase& phase = kRatioPhases.at(static_cast<size_t>(p));
            CTRRecord& r = store.GetRecord(i);
            r.Time = kTime + i;
            r.Description = L"HV-LV phase " + std::to_wstring(p + 1);
            r.WindingName1 = L"HV";
            r.WindingName2 = L"LV";
            if (taps > 1) {
                r.Tap1 = t;
                r.TapName1 = std::to_wstring(t + 1);
            }
            r.ConnectionText = phase.connection;
            r.PhaseIndex = p;
            r.Voltage = 100.0f;
            r.Current = 1.25f;
            r.RatioTurns = phase.turns * TapShare(t, taps);
            r.RatioVolts = phase.volts * TapShare(t, taps);
            r.TurnsRatioDeviation = phase.deviation;
            r.VoltsRatioDeviation = r.TurnsRatioDeviation;
            r.PhaseAngle = 0.02f;
        }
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

// The traces a transition of the diverter switch leaves: the test current sags while the
// transition resistors carry it and recovers with the winding's time constant, and the voltage
// across the winding follows it with a spike at each contact change; a little noise on both,
// the same for every run of a seed.
inline TcTraces TransitionTraces(float ohms, unsigned seed) {
    constexpr int kSwitchAt = 1300;
    constexpr int kBridged = 260;
    constexpr float kCurrent = 4.99f;
    constexpr float kPi = 3.14159265f;
    std::minstd_rand noise(seed + 1);
    std::uniform_real_distribution<float> jitter(-0.004f, 0.004f);
    TcTraces traces{};
    for (int j = 0; j < TC_POINTS; ++j) {
        float current = kCurrent;
        float spike = 0.0f;
        if (j >= kSwitchAt && j < kSwitchAt + kBridged) {
            current -= 0.8f * std::sin(kPi * static_cast<float>(j - kSwitchAt) / kBridged);
            spike = j == kSwitchAt || j == kSwitchAt + kBridged - 1 ? 6.0f : 0.0f;
        } else if (j >= kSwitchAt + kBridged) {
            current -= 0.3f * std::exp(-static_cast<float>(j - kSwitchAt - kBridged) / 150.0f);
        }
        const auto at = static_cast<size_t>(j);
        traces[2][at] = current + jitter(noise);
        traces[0][at] = current * ohms + spike + jitter(noise);
    }
    return traces;
}

// Up through the taps of winding 0 and back down, each transition with `size.transitionPhases`
// phases.
inline void FillTapChanger(CMeasDataTC& store, const Size& size = {}) {
    std::vector<std::pair<int, int>> transitions;
    for (int t = 0; t < std::max(size.taps - 1, 1); ++t) {
        transitions.emplace_back(t, t + 1);
    }
    for (int t = size.taps - 1; t > 0; --t) {
        transitions.emplace_back(t, t - 1);
    }
    constexpr std::array<const wchar_t*, 3> kPairs{L"1U-1V", L"1V-1W", L"1W-1U"};
    const bool curves = size.curves == TransitionCurves::Recorded;
    unsigned seed = 0;
    for (const auto& [from, to] : transitions) {
        const std::wstring step =
            std::to_wstring(from + 1) + L"->" + std::to_wstring(to + 1) + L":";
        for (int p = 0; p < size.transitionPhases; ++p) {
            store.StartPending(0, from, to, p, step + kPairs[0], step + kPairs[1], step + kPairs[2],
                               5.0f);
            const float share = TapShare(from, size.taps) * (1.0f + 0.01f * static_cast<float>(p));
            TcLiveValues live;
            live.Resistance = {0.2468f * share, 0.0f, 0.0f};
            live.Current = {4.99f, 0.0f};
            live.Voltage = {1.2315f * share, 0.0f};
            store.TakeBeforeValues(live);
            if (curves) {
                store.SetTraces(TransitionTraces(live.Resistance[0], seed++));
            }
            store.StampTime();
            (void)store.Evaluate(nullptr, curves);
        }
    }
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

inline void Fill(CTestData& test, const Size& size = {}) {
    constexpr float kHvVoltage = 10000.0f;
    test.m_tCreated = kTime - 3600;
    test.m_tSaved = kTime + 3600;
    CDutData& dut = test.GetDutData();
    dut.SetType(L"ONAN 630");
    dut.SetSerialNumber(L"T-4711");
    dut.SetVoltagesAvailable(true);
    dut.SetNominalVoltage(0, kHvVoltage);
    dut.SetNominalVoltage(1, 400.0f);
    dut.SetRatedPower(0, 630000.0f);
    dut.SetRatedPower(1, 630000.0f);
    if (size.taps > 1) {
        dut.SetTapChanger(0, true);
        for (int t = 0; t < size.taps; ++t) {
            const float volts =
                kHvVoltage * TapShare(t, size.taps) / TapShare(size.taps / 2, size.taps);
            dut.SetTap(0, t, {std::to_wstring(t + 1), t == size.taps / 2 ? 1 : 0, volts});
        }
    }
    const CTestStores stores = TestStoresOf(test);
    FillResistance(stores.Get<APP_RES>(), size.taps);
    FillTemperatureRise(stores.Get<APP_RIS>(), size.riseSamples);
    FillHeatRun(stores.Get<APP_HR>());
    FillDemagnetisation(stores.Get<APP_DEM>());
    FillVectorGroup(stores.Get<APP_VGD>());
    FillTurnsRatio(stores.Get<APP_TR>(), size.taps, size.ratioPhases);
    FillMagneticBalance(stores.Get<APP_MB>());
    FillTapChanger(stores.Get<APP_TC>(), size);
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
