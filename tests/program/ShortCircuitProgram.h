#pragma once

// The short-circuit impedance application in the whole program on the simulator, as an operator
// runs it: a fresh data root on the scenario's YNd11 transformer, the LV terminals shorted by the
// fixture's bars, and the application chosen on its button; what the tests of its runs press,
// read and check.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "apps/ratio/AppSCIIds.h"
#include "editors/files/FileMgr.h"
#include "instrument/assembly/Instrument.h"
#include "instrument/meas/MeasStatus.h"
#include "instrument/meas/MeasSystem.h"
#include "platform/ui/controls/ListView.h"
#include "resources/dialogs/AppFrames.h"
#include "shell/popups/ResSeqStartIds.h"
#include "testrecord/LiveTest.h"
#include "testrecord/MeasDataSCI.h"
#include "tests/platform/base/FilesTestSupport.h"
#include "tests/program/MainDlgFixture.h"

namespace program_test {

inline constexpr int kSciStartKey = 1;
inline constexpr int kSciStopKey = 2;
inline constexpr int kSciViewKey = 3;

// The scenario's transformer (scenarios/ynd11_oltc.scn): 40 MVA, 110 kV star over 21 kV delta,
// uk 12 %, string resistances 0.600 and 0.070 ohm at 20 °C, the HV tap changer with 17 positions
// of 1.25 % and 0.0085 ohm each, nominal position 9 (tap index 8).
struct ScenarioTransformer {
    static constexpr double kRatedVa = 40e6;
    static constexpr double kHvVolts = 110e3;
    static constexpr double kLvVolts = 21e3;
    static constexpr double kUk = 0.12;
    static constexpr double kHvOhms = 0.600;
    static constexpr double kLvOhms = 0.070;
    static constexpr double kOhmsPerStep = 0.0085;
    static constexpr double kStep = 0.0125;
    static constexpr int kNominalTap = 8;

    // The HV string's turns against the nominal at a tap index.
    static double TapFactor(int tap) { return 1.0 + (kNominalTap - tap) * kStep; }
    // The impedance of one HV string with the LV shorted, referred to the HV side: the leakage
    // reactance (uk of the per-phase base, which grows with the square of the turns) and both
    // strings' resistances.
    static double StringImpedance(int tap) {
        const double base = kHvVolts * kHvVolts / kRatedVa;
        const double turns = TapFactor(tap);
        const double reactance = kUk * base * turns * turns;
        const double lvTurns = kHvVolts / std::sqrt(3.0) * turns / kLvVolts;
        const double resistance =
            kHvOhms + (kNominalTap - tap) * kOhmsPerStep + kLvOhms * lvTurns * lvTurns;
        return std::hypot(reactance, resistance);
    }
    // What a phase measures: the current enters one line terminal and leaves by the next,
    // through two strings.
    static double PhaseImpedance(int tap) { return 2.0 * StringImpedance(tap); }
    // The short-circuit voltage in per cent of the rated voltage at the nominal tap.
    static double NominalUkPercent() {
        return 100.0 * StringImpedance(kNominalTap) / (kHvVolts * kHvVolts / kRatedVa);
    }
};

struct SciStored {
    int tap1 = -1;
    bool singlePhase = false;
    std::vector<float> impedance;
    std::vector<float> current;
    float epsilon = 0.0f;
    std::wstring description;
};

// The records of the live short-circuit impedance store.
inline std::vector<SciStored> SciRecords(ui::TestDriver& d) {
    return d.Read<std::vector<SciStored>>([] {
        std::vector<SciStored> out;
        for (int i = 0; i < theMeasDataSCI->GetCount(); ++i) {
            const CSCIRecord& r = theMeasDataSCI->GetRecord(i);
            SciStored s{r.Tap1, r.SinglePhase != 0,  {},
                        {},     r.ThreePhaseEpsilon, r.PhaseDescription[0]};
            for (size_t p = 0; p < SCI_PHASES; ++p) {
                s.impedance.push_back(r.Impedance[p]);
                s.current.push_back(r.Current[p]);
            }
            out.push_back(s);
        }
        return out;
    });
}

// The record's phases meet the impedance at the tap changer's position `tap`.
inline void ExpectScenarioImpedance(const SciStored& record, int tap) {
    SCOPED_TRACE(testing::Message() << "tap " << tap);
    ASSERT_FALSE(record.singlePhase);
    const double z = ScenarioTransformer::PhaseImpedance(tap);
    for (size_t p = 0; p < SCI_PHASES; ++p) {
        SCOPED_TRACE(p);
        EXPECT_NEAR(record.impedance[p], z, z * 0.005);
    }
}

class ShortCircuitRun : public MainDlgTest {
protected:
    explicit ShortCircuitRun(bool remote = false)
        : MainDlgTest(TestProgram::Options{.remote = remote}) {}

    void SetUp() override {
        MainDlgTest::SetUp();
        // The simulated front end has none of the errors the factory's ratio corrections are
        // for: the instrument is calibrated for it, as the ratio calibration leaves it.
        d.Do([this] {
            m_program.Root().Instrument().Core().GetAdc().GetRatioCorrections().Set({}, {});
        });
        ChooseOnItsButton(d, APP_SCI);
    }

    [[nodiscard]] ui::WindowId Dialog() { return d.Ctl(Main(), resources::kSCIFrame.nDialog); }
    [[nodiscard]] std::vector<SciStored> Records() { return SciRecords(d); }
    [[nodiscard]] int ListRows() {
        const ui::WindowId list = d.Ctl(Dialog(), sci_ids::kList);
        return d.Read<int>([&] {
            const auto* view =
                static_cast<const ui::ListView*>(m_program.Root().Windows().Find(list));
            return view->ItemCount();
        });
    }
    // A touch in the middle of a list cell.
    void TouchListCell(int row, int column) {
        const ui::WindowId list = d.Ctl(Dialog(), sci_ids::kList);
        d.ClickAt(d.Read<ui::Point>([&] {
            const auto* view =
                static_cast<const ui::ListView*>(m_program.Root().Windows().Find(list));
            const ui::Rect label = *view->LabelRect(row);
            int left = 0;
            for (int c = 0; c < column; ++c) {
                left += view->ColumnWidth(c);
            }
            return view->ClientToScreen(
                ui::Point{left + view->ColumnWidth(column) / 2, (label.top + label.bottom) / 2});
        }));
    }
    // The automatically saved test as the file holds it.
    std::string TestRecBytes() {
        const std::wstring path = d.Read<std::wstring>([] { return theFileMgr->GetTestRecPath(); });
        const auto host = m_program.DataRoot().Resolve(path);
        return host ? plat::test::Content(*host) : std::string();
    }
};

}  // namespace program_test
