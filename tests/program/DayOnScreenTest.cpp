// A day at the instrument on the YNd11 transformer, through the screen alone: the definition
// completed on its pages, every application run from its keys with its result screen and its
// list looked at, the test saved under a typed name, the program started again on the same data,
// the test opened, exported with its report and printed. Every stored value is the simulated
// transformer's, and the test opened after the restart holds what was measured before it. Each
// screen is written to artefacts/day/ to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "apps/resistance/AppRis.h"
#include "editors/dut/DutIds.h"
#include "editors/dut/DutP1Ids.h"
#include "editors/dut/DutP2Ids.h"
#include "editors/dut/DutP5Ids.h"
#include "editors/dut/TapDefIds.h"
#include "editors/dut/TempProbeIds.h"
#include "editors/files/DeviceFiles.h"
#include "editors/files/OutputSltnIds.h"
#include "editors/setup/SetupIds.h"
#include "editors/setup/SetupP4Ids.h"
#include "foundation/LangText.h"
#include "foundation/SerialPrinter.h"
#include "foundation/ui/ListHelpers.h"
#include "foundation/ui/MsgDlgIds.h"
#include "main/MainDlgIds.h"
#include "platform/base/SerialPort.h"
#include "platform/base/TextCodec.h"
#include "platform/ui/controls/TabControl.h"
#include "report/ReportTexts.h"
#include "shell/ProgramState.h"
#include "shell/popups/KeyboardIds.h"
#include "testkit/PdfTools.h"
#include "testkit/PrintedLines.h"
#include "testrecord/DutData.h"
#include "testrecord/MeasDataHR.h"
#include "testrecord/MeasDataRis.h"
#include "testrecord/StoreTable.h"
#include "testrecord/UserSettings.h"
#include "tests/editors/TsvReader.h"
#include "tests/platform/base/FilesTestSupport.h"
#include "tests/program/DemagProgram.h"
#include "tests/program/HeatRunProgram.h"
#include "tests/program/MagneticBalanceProgram.h"
#include "tests/program/MainDlgFixture.h"
#include "tests/program/SavedTest.h"
#include "tests/program/ShortCircuitProgram.h"
#include "tests/program/TapChangerProgram.h"
#include "tests/program/TurnsRatioProgram.h"
#include "tests/program/VectorGroupProgram.h"

namespace program_test {
namespace {

constexpr std::string_view kScenario = "ynd11_oltc";
constexpr std::wstring_view kTestName = L"Day 57";

// The definition dialog and the fields the operator types on its pages.
// The definition dialog's own tabs: Type, Specification (each winding's ratings and its tap
// changer), and Notes.
constexpr int kTypePage = 0;
constexpr int kSpecificationPage = 1;
constexpr int kNotesPage = 4;
constexpr std::wstring_view kSerial = L"DAY-57";
constexpr std::wstring_view kNotes = L"acceptance day";

// The boxes of the export and print selection: the settings parts (the definition, the
// settings), the nine applications, where the export goes and what it takes, and for the
// report every tap.
constexpr std::array<int, 2> kSelectionSettings = {23003, 23004};
constexpr std::array<int, APP_COUNT> kSelectionMeasurements = {23005, 23006, 23007, 23008, 23009,
                                                               23014, 23015, 23016, 23023};

// The list key of every application: it shows the list and, pressed again, the result screen.
constexpr int kViewKey = 6;
constexpr int kHeatRunStartMeasKey = 2;

// The windings at the scenario's 20 °C, typed in as the manual temperature.
constexpr float kWindingCelsius = 20.0f;

// The settings, their Temperature page with its sensor list, and the probe dialog with the
// touch spots of those positions.
constexpr int kSetupKey = 7;
constexpr int kPositionColumn = 3;

// The heat run after it: HV phase A every 10 s, 12 samples.
constexpr uint16_t kHeatRunInterval = 10;
constexpr uint16_t kHeatRunPoints = 12;

// HV phase A to the neutral at tap index `tap`: the winding's 0.600 Ω at the nominal index 8
// and one step's 8.5 mΩ per tap from there.
double HvOhms(int tap) {
    return 0.600 + (ScenarioTransformer::kNominalTap - tap) * ScenarioTransformer::kOhmsPerStep;
}

struct RisRow {
    int elapsed = 0;
    float ambient = 0.0f;
    float oil = 0.0f;
    float winding = 0.0f;
    friend bool operator==(const RisRow&, const RisRow&) = default;
    friend std::ostream& operator<<(std::ostream& out, const RisRow& r) {
        return out << r.elapsed << " s: " << r.ambient << ", " << r.oil << ", " << r.winding;
    }
};

struct HrRow {
    int tap = -1;
    int elapsed = 0;
    float resistance = 0.0f;
    friend bool operator==(const HrRow&, const HrRow&) = default;
    friend std::ostream& operator<<(std::ostream& out, const HrRow& r) {
        return out << "tap " << r.tap << " " << r.elapsed << " s: " << r.resistance;
    }
};

// What the day measured, as the stores hold it: compared before the restart and after the
// test is opened again.
struct DayValues {
    std::vector<float> resistance;
    std::vector<int> resistanceTaps;
    std::vector<float> turns;
    std::vector<int> ratioTaps;
    int clock = -1;
    std::vector<float> balance;
    std::vector<float> impedance;
    int demagCycles = -1;
    std::vector<float> transitionFalls;
    std::vector<RisRow> rise;
    std::vector<HrRow> heatRun;
    // Every store as the text export writes it.
    std::vector<std::wstring> exported;
    // Each application's stored values as its screen shows them, in the order of the export.
    std::vector<std::vector<std::wstring>> shown;
};

// The same values in both, each part named where they differ.
void ExpectSameValues(const DayValues& opened, const DayValues& measured) {
    EXPECT_EQ(opened.resistance, measured.resistance);
    EXPECT_EQ(opened.resistanceTaps, measured.resistanceTaps);
    EXPECT_EQ(opened.turns, measured.turns);
    EXPECT_EQ(opened.ratioTaps, measured.ratioTaps);
    EXPECT_EQ(opened.clock, measured.clock);
    EXPECT_EQ(opened.balance, measured.balance);
    EXPECT_EQ(opened.impedance, measured.impedance);
    EXPECT_EQ(opened.demagCycles, measured.demagCycles);
    EXPECT_EQ(opened.transitionFalls, measured.transitionFalls);
    EXPECT_EQ(opened.rise, measured.rise);
    EXPECT_EQ(opened.heatRun, measured.heatRun);
    ASSERT_EQ(opened.exported.size(), measured.exported.size());
    for (size_t i = 0; i < opened.exported.size(); ++i) {
        EXPECT_EQ(plat::EncodeUtf8(opened.exported[i]), plat::EncodeUtf8(measured.exported[i]));
    }
}

// The export order of the parts: the tap changer behind the short-circuit impedance.
constexpr std::array<int, APP_COUNT> kExportOrder = {0, 1, 2, 3, 4, 5, 6, 8, 7};

// Each application's stored values as its screen shows them, by application id.
using ShownValues = std::vector<std::wstring>;
const std::array<ShownValues (*)(), APP_COUNT> kShownValuesOf = {
    [] {  // APP_RES
        ShownValues texts;
        for (int i = 0; i < theMeasDataRes->GetCount(); ++i) {
            texts.push_back(CMeasDataRes::FormatRecordResistance(theMeasDataRes->GetRecord(i), 0));
        }
        return texts;
    },
    [] {  // APP_RIS
        ShownValues texts;
        for (int j = 0; theMeasDataRis->GetCount() > 0 && j < theMeasDataRis->GetSampleCount(0);
             ++j) {
            const CRisSample& s = theMeasDataRis->GetSample(0, j);
            texts.push_back(CMeasDataRis::FormatSampleTime(s));
            for (size_t row = 0; row < RIS_SHOWN_MEANS.size(); ++row) {
                texts.push_back(CMeasDataRis::FormatShownMean(s.afMean, row));
            }
        }
        return texts;
    },
    [] {  // APP_HR
        ShownValues texts;
        for (int i = 0; i < theMeasDataHR->GetCount(); ++i) {
            for (int j = 0; j < theMeasDataHR->GetSampleCount(i); ++j) {
                texts.push_back(
                    CMeasDataHR::FormatSampleResistance(theMeasDataHR->GetSample(i, j), 0));
            }
        }
        return texts;
    },
    [] {  // APP_DEM
        ShownValues texts;
        for (int i = 0; i < theMeasDataDem->GetCount(); ++i) {
            const CDemRecord& r = theMeasDataDem->GetRecord(i);
            texts.push_back(std::to_wstring(r.m_nCycles));
            texts.push_back(CMeasDataDem::FormatRecordDuration(r));
        }
        return texts;
    },
    [] {  // APP_VGD
        ShownValues texts;
        for (int i = 0; i < theMeasDataVGD->GetCount(); ++i) {
            const CVGDRecord& r = theMeasDataVGD->GetRecord(i);
            texts.push_back(theMeasDataVGD->FormatClockNumber(r));
            for (int k = 0; k < 3; ++k) {
                texts.push_back(theMeasDataVGD->FormatPhaseShift(r, true, k));
            }
        }
        return texts;
    },
    [] {  // APP_TR
        ShownValues texts;
        for (int i = 0; i < theMeasDataTR->GetCount(); ++i) {
            const CTRRecord& r = theMeasDataTR->GetRecord(i);
            texts.push_back(theMeasDataTR->FormatRatioTurns(r, true));
            texts.push_back(theMeasDataTR->FormatRatioDeviation(r, true));
        }
        return texts;
    },
    [] {  // APP_MB
        ShownValues texts;
        for (int i = 0; i < theMeasDataMB->GetCount(); ++i) {
            for (int j = 0; j < MB_INJECTIONS; ++j) {
                for (int k = 0; k < MB_POSITIONS; ++k) {
                    const CMBRecord& r = theMeasDataMB->GetRecord(i);
                    texts.push_back(theMeasDataMB->FormatVoltage(r, true, j, k, 0));
                    texts.push_back(theMeasDataMB->FormatPercent(r, true, j, k));
                }
            }
        }
        return texts;
    },
    [] {  // APP_TC
        ShownValues texts;
        for (int i = 0; i < theMeasDataTC->GetCount(); ++i) {
            const CTCRecord& r = theMeasDataTC->GetRecord(i);
            for (int p = 0; p < TC_PHASES; ++p) {
                if (r.phaseTime.at(static_cast<size_t>(p)) != 0) {
                    texts.push_back(theMeasDataTC->FormatFallTime(r, true, p));
                    texts.push_back(theMeasDataTC->FormatResistanceBefore(r, true, p));
                }
            }
        }
        return texts;
    },
    [] {  // APP_SCI
        ShownValues texts;
        for (int i = 0; i < theMeasDataSCI->GetCount(); ++i) {
            const CSCIRecord& r = theMeasDataSCI->GetRecord(i);
            for (int p = 0; p < SCI_PHASES; ++p) {
                if (r.IsPhaseMeasured(p)) {
                    texts.push_back(theMeasDataSCI->FormatImpedance(r, true, p));
                    texts.push_back(theMeasDataSCI->FormatEpsilon(r, true, p));
                }
            }
        }
        return texts;
    },
};

DayValues ValuesOf(ui::TestDriver& d) {
    return d.Read<DayValues>([] {
        DayValues v;
        for (int i = 0; i < theMeasDataRes->GetCount(); ++i) {
            v.resistance.push_back(theMeasDataRes->GetRecord(i).m_fResistance);
            v.resistanceTaps.push_back(theMeasDataRes->GetRecord(i).m_nTap);
        }
        for (int i = 0; i < theMeasDataTR->GetCount(); ++i) {
            v.turns.push_back(theMeasDataTR->GetRecord(i).RatioTurns);
            v.ratioTaps.push_back(theMeasDataTR->GetRecord(i).Tap1);
        }
        if (theMeasDataVGD->GetCount() > 0) {
            v.clock = theMeasDataVGD->GetRecord(0).clock;
        }
        for (int i = 0; i < theMeasDataMB->GetCount(); ++i) {
            for (const auto& injection : theMeasDataMB->GetRecord(i).Ratio) {
                v.balance.insert(v.balance.end(), injection.begin(), injection.end());
            }
        }
        for (int i = 0; i < theMeasDataSCI->GetCount(); ++i) {
            const CSCIRecord& r = theMeasDataSCI->GetRecord(i);
            v.impedance.insert(v.impedance.end(), std::begin(r.Impedance), std::end(r.Impedance));
        }
        if (theMeasDataDem->GetCount() > 0) {
            v.demagCycles = theMeasDataDem->GetRecord(0).m_nCycles;
        }
        for (const TcTransition& t : TransitionsOf(*theMeasDataTC)) {
            v.transitionFalls.push_back(t.fall);
        }
        for (int j = 0; theMeasDataRis->GetCount() > 0 && j < theMeasDataRis->GetSampleCount(0);
             ++j) {
            const CRisSample& s = theMeasDataRis->GetSample(0, j);
            v.rise.push_back(
                {s.nElapsed, s.afMean[MEAN_AMBIENT], s.afMean[MEAN_OIL], s.afMean[MEAN_WINDING]});
        }
        for (int i = 0; i < theMeasDataHR->GetCount(); ++i) {
            for (int j = 0; j < theMeasDataHR->GetSampleCount(i); ++j) {
                const CHRSample& s = theMeasDataHR->GetSample(i, j);
                v.heatRun.push_back({theMeasDataHR->GetRecord(i).nTap, s.nElapsed, s.fResistance});
            }
        }
        for (const int app : kExportOrder) {
            FindStoreRow(app)->exportCsv(LiveTestStores(), v.exported);
            v.shown.push_back(kShownValuesOf.at(static_cast<size_t>(app))());
        }
        return v;
    });
}

// The screen as artefacts/day/<name>.png below the working folder.
void ShootDay(ui::TestDriver& d, const std::string& name) {
    const std::filesystem::path shot =
        std::filesystem::current_path() / "artefacts" / "day" / (name + ".png");
    std::filesystem::create_directories(shot.parent_path());
    EXPECT_TRUE(d.Screenshot(shot).ok()) << name;
}

// A box or round button of the selection touched until it shows `on`.
void SetTicked(ui::TestDriver& d, int id, bool on) {
    const ui::WindowId box = d.Ctl(d.Top(output_sltn_ids::kDialog), id);
    if ((d.Describe(box)["check"] == L"1") != on) {
        d.Click(box);
    }
    EXPECT_EQ(d.Describe(box)["check"], on ? L"1" : L"0") << id;
}

// The taps a sequence over `first`..`last` measured, in the order of its records.
std::set<int> TapsOf(const std::vector<int>& taps) {
    return {taps.begin(), taps.end()};
}

// A number at the start of `text` with its unit prefix (m, k, M), or NaN.
double NumberWithPrefix(const std::string& text) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) {
        return std::nan("");
    }
    switch (*end) {
        case 'm':
            return value / 1000.0;
        case 'k':
            return value * 1000.0;
        case 'M':
            return value * 1e6;
        default:
            return value;
    }
}

// Whether any field of the table reads `value` within `relative` of it.
bool HoldsNumber(const tsv_test::Table& table, double value, double relative) {
    for (const tsv_test::Row& row : table.rows) {
        for (const std::wstring& field : row) {
            const double read = NumberWithPrefix(plat::EncodeUtf8(field));
            if (std::fabs(read - value) <= std::fabs(value) * relative) {
                return true;
            }
        }
    }
    return false;
}

// The export file holds every store as the export writes it, in order, and the measured
// resistances, ratios and impedances read back from its fields.
void ExpectExportHolds(const std::string& bytes, const DayValues& measured) {
    const std::wstring text = plat::DecodeUtf16Le(bytes);
    size_t at = 0;
    for (const std::wstring& line : measured.exported) {
        const size_t found = text.find(line + L"\r\n", at);
        ASSERT_NE(found, std::wstring::npos) << "not in order: " << plat::EncodeUtf8(line);
        at = found + line.size();
    }
    const tsv_test::Table table = tsv_test::ReadExport(bytes);
    EXPECT_TRUE(table.bom);
    for (const float ohms : measured.resistance) {
        EXPECT_TRUE(HoldsNumber(table, ohms, 1e-4)) << ohms << " Ω";
    }
    for (const float turns : measured.turns) {
        EXPECT_TRUE(HoldsNumber(table, turns, 1e-4)) << "ratio " << turns;
    }
    for (const float ohms : measured.impedance) {
        EXPECT_TRUE(HoldsNumber(table, ohms, 1e-3)) << ohms << " Ω";
    }
}

// The export's report beside it (kept as artefacts/day/report.pdf to look at) holds every stored
// value as the screens show it, each in the page of its application: the applications' pages follow
// the summary and the limits on page 1 in the order of the export, each headed as the text export
// heads its part.
void ExpectPdfReportHolds(const std::filesystem::path& pdf, const DayValues& measured) {
    const std::optional<std::string> text = testkit::PdfText(pdf);
    ASSERT_TRUE(text) << pdf;
    const std::filesystem::path kept =
        std::filesystem::current_path() / "artefacts" / "day" / "report.pdf";
    std::filesystem::create_directories(kept.parent_path());
    std::filesystem::copy_file(pdf, kept, std::filesystem::copy_options::overwrite_existing);
    const std::string limits = plat::EncodeUtf8(LoadLangString(report::text::kLimitsUsed));
    size_t at = text->find(limits);
    ASSERT_NE(at, std::string::npos);
    constexpr std::array<unsigned, APP_COUNT> kHeadings = {6034, 6100, 6042, 6046, 6066,
                                                           6054, 6150, 6250, 6200};
    std::vector<size_t> starts;
    for (const unsigned heading : kHeadings) {
        at = text->find(plat::EncodeUtf8(LoadLangString(heading)), at);
        ASSERT_NE(at, std::string::npos) << heading;
        starts.push_back(at);
    }
    starts.push_back(text->size());
    for (size_t app = 0; app < kHeadings.size(); ++app) {
        const std::string page = text->substr(starts[app], starts[app + 1] - starts[app]);
        EXPECT_FALSE(measured.shown.at(app).empty()) << kHeadings.at(app);
        for (const std::wstring& value : measured.shown.at(app)) {
            EXPECT_NE(page.find(plat::EncodeUtf8(value)), std::string::npos)
                << kHeadings.at(app) << " lacks " << plat::EncodeUtf8(value);
        }
    }
}

// The printed report's result lines give the stored values: each resistance record's line with
// its resistance in five significant digits, each ratio, each heat run sample.
void ExpectReportHolds(const std::string& bytes, const DayValues& measured) {
    const std::vector<std::string> lines = testkit::PrintedLines(bytes);
    ASSERT_FALSE(lines.empty());
    const auto find = [&lines](const std::string& title) {
        return std::find(lines.begin(), lines.end(), title);
    };
    const auto resistance = find("RESISTANCE MEASUREMENT");
    ASSERT_NE(resistance, lines.end()) << testing::PrintToString(lines);
    ASSERT_GE(lines.end() - resistance, 2 + static_cast<long>(measured.resistance.size()));
    for (size_t i = 0; i < measured.resistance.size(); ++i) {
        const std::string& line = *(resistance + 2 + static_cast<long>(i));
        SCOPED_TRACE(line);
        char ohms[32];
        std::snprintf(ohms, sizeof ohms, "%.2fm",
                      static_cast<double>(measured.resistance[i]) * 1000.0);
        EXPECT_EQ(line.substr(12), "10.0  20.0  " + std::string(ohms));
    }
    const auto ratio = find("TURNS RATIO MEASUREMENT");
    ASSERT_NE(ratio, lines.end()) << testing::PrintToString(lines);
    std::vector<double> printedTurns;
    for (auto it = ratio; it != lines.end() && printedTurns.size() < measured.turns.size(); ++it) {
        if (it->size() > 3 && (*it)[0] >= '1' && (*it)[0] <= '3' && it->substr(1, 2) == "  ") {
            printedTurns.push_back(NumberWithPrefix(it->substr(3)));
        }
    }
    ASSERT_EQ(printedTurns.size(), measured.turns.size()) << testing::PrintToString(lines);
    for (size_t i = 0; i < printedTurns.size(); ++i) {
        EXPECT_NEAR(printedTurns[i], measured.turns[i], measured.turns[i] * 2e-4) << i;
    }
    const auto cooling = find("COOLING CURVE MEASUREMENT");
    ASSERT_NE(cooling, lines.end()) << testing::PrintToString(lines);
    std::vector<double> printedOhms;
    for (auto it = cooling; it != lines.end() && printedOhms.size() < measured.heatRun.size();
         ++it) {
        // " hh:mm:ss  I  T  R": the resistance is the last field.
        if (it->size() > 9 && (*it)[3] == ':' && (*it)[6] == ':') {
            printedOhms.push_back(NumberWithPrefix(it->substr(it->find_last_of(' ') + 1)));
        }
    }
    ASSERT_EQ(printedOhms.size(), measured.heatRun.size()) << testing::PrintToString(lines);
    for (size_t i = 0; i < printedOhms.size(); ++i) {
        EXPECT_NEAR(printedOhms[i], measured.heatRun[i].resistance,
                    measured.heatRun[i].resistance * 1e-4)
            << i;
    }
}

class DayOnScreen : public DemagnetisationRun {
protected:
    DayOnScreen() : DemagnetisationRun(kScenario) {}

    void SetUp() override {
        DemagnetisationRun::SetUp();
        // The simulated front end has none of the errors the factory's ratio corrections are
        // for: the instrument is calibrated for it, as the ratio calibration leaves it.
        d.Do([this] {
            m_program.Root().Instrument().Core().GetAdc().GetRatioCorrections().Set({}, {});
        });
        m_printed = m_program.DataRoot().Root().parent_path() /
                    (m_program.DataRoot().Root().filename().string() + "-printer.prn");
        ASSERT_TRUE(plat::TheSerialPorts().Set(kReportPrinterPort, m_printed,
                                               plat::SerialPortMap::Device::TerminalOrFile));
    }
    void TearDown() override {
        plat::TheSerialPorts().Reset(kReportPrinterPort);
        std::filesystem::remove(m_printed);
    }

    [[nodiscard]] int ActualTap() {
        return d.Read<int>([] { return theMeasStatus->GetTap(0); });
    }
    // Every view of the application, from the one it opens in, as the list key steps through
    // them: the result screen, the list and, where the application has one, the graph of all
    // results; the key comes back to the first.
    void ShootEveryView(const std::string& name) {
        const auto view = [this] { return d.Read<uint32_t>([] { return g_nViewMode; }); };
        const uint32_t first = view();
        for (int i = 0; i < 3; ++i) {
            const uint32_t shown = view();
            ShootDay(d, name + (shown == VIEW_LIST    ? "-list"
                                : shown == VIEW_CURVE ? "-graph"
                                                      : "-result"));
            d.Click(Key(kViewKey));
            if (view() == first) {
                break;
            }
        }
        EXPECT_EQ(view(), first) << name;
    }
    void TouchTab(int index) {
        const ui::WindowId tabs = d.Ctl(d.Top(dut_ids::kDialog), dut_ids::kTab);
        d.ClickAt(d.Read<ui::Point>([&] {
            const auto* t =
                static_cast<const ui::TabControl*>(m_program.Root().Windows().Find(tabs));
            const ui::Rect r = t->ClientToScreen(t->ItemRect(index));
            return ui::Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        }));
    }
    void TypeInField(int field, std::wstring_view text) {
        d.Click(d.Ctl(d.Top(dut_ids::kDialog), field));
        const ui::WindowId keyboard = d.Top(keyboard_ids::kDialog);
        ASSERT_TRUE(keyboard);
        d.Click(d.Ctl(keyboard, keyboard_ids::kClear));
        d.Type(std::wstring(text));
        d.Click(d.Ctl(keyboard, keyboard_ids::kOk));
        ASSERT_FALSE(d.FindTop(keyboard_ids::kDialog));
    }

    // 1. The definition: the transformer the program found on the fresh data root (the
    // scenario's YNd11 with its tap changer of 17 positions on the HV winding), its serial
    // number and notes typed on the Type and Notes pages.
    void DefineTheTransformer() {
        d.Click(Ctl(main_ids::kDefinitionButton));
        ASSERT_TRUE(d.FindTop(dut_ids::kDialog));
        TouchTab(kTypePage);
        ASSERT_NO_FATAL_FAILURE(TypeInField(dut_p1_ids::kSerialNumber, kSerial));
        ShootDay(d, "01-definition-type");
        TouchTab(kSpecificationPage);
        ShootDay(d, "01-definition-specification");
        // The HV winding's tap changer in its own dialog: the table of its 17 positions, which
        // OK confirms.
        d.Click(d.Ctl(d.Top(dut_ids::kDialog), dut_p2_ids::kTapDefine));
        ASSERT_TRUE(d.FindTop(tap_def_ids::kDialog)) << BoxText();
        const ui::WindowId table = d.Ctl(d.Top(tap_def_ids::kDialog), tap_def_ids::kTable);
        EXPECT_EQ(d.Read<int>([&] {
            return static_cast<const ui::ListView*>(m_program.Root().Windows().Find(table))
                ->ItemCount();
        }),
                  17);
        ShootDay(d, "01-definition-tap-changer");
        d.Click(d.Ctl(d.Top(tap_def_ids::kDialog), tap_def_ids::kOk));
        ASSERT_FALSE(d.FindTop(tap_def_ids::kDialog)) << BoxText();
        TouchTab(kNotesPage);
        ASSERT_NO_FATAL_FAILURE(TypeInField(dut_p5_ids::kNotes, kNotes));
        d.Click(d.Ctl(d.Top(dut_ids::kDialog), dut_ids::kOk));
        ASSERT_FALSE(d.FindTop(dut_ids::kDialog)) << BoxText();
        EXPECT_EQ(d.Read<std::wstring>([] { return theDutData->GetSerialNumber(); }), kSerial);
        EXPECT_EQ(d.Read<std::wstring>([] { return theDutData->GetNotes(); }), kNotes);
        EXPECT_TRUE(d.Read<bool>([] { return theDutData->HasTapChanger(0); }));
        // The program does not know where the tap changer stands until the operator says so:
        // at the scenario's nominal position.
        SetTap(ScenarioTransformer::kNominalTap);
    }

    // 2. The winding resistance of HV phase A over the taps 7..9 the instrument switches, at
    // 10 A, the windings' temperature typed in.
    void WindingResistance() {
        ASSERT_NO_FATAL_FAILURE(ChooseOnItsButton(d, APP_RES));
        SelectOnly(0, 0);
        SetManualTemperature(kWindingCelsius);
        d.Do([] {
            theSetupData->SetTempCorrection(0);
            theSetupData->SetCurrent(0, 10.0f);
        });
        d.Broadcast(WM_DATA_CHANGED, DATA_SETTINGS, 0);
        SetTapSequence(7, 9);
        ASSERT_TRUE(Look(kResStartKey).enabled) << AlarmText();
        d.Click(Key(kResStartKey));
        ASSERT_NO_FATAL_FAILURE(ConfirmSequenceStart());
        ASSERT_TRUE(RunToTheEnd(1'800'000));
        const std::vector<ResRecord> records = Records();
        ASSERT_EQ(records.size(), 3u) << BoxText();
        std::vector<int> taps;
        for (const ResRecord& r : records) {
            SCOPED_TRACE(testing::Message() << "tap " << r.tap);
            taps.push_back(r.tap);
            EXPECT_EQ(r.winding, 0);
            EXPECT_EQ(r.phase, 0);
            EXPECT_NEAR(r.resistance, HvOhms(r.tap), HvOhms(r.tap) * 0.002);
            EXPECT_FLOAT_EQ(r.meanTemp, kWindingCelsius);
        }
        EXPECT_EQ(TapsOf(taps), (std::set<int>{7, 8, 9}));
        EXPECT_EQ(ActualTap(), taps.back());
        EXPECT_TRUE(OutputsOff());
        EXPECT_EQ(SavedRecords().size(), 3u);
        ShootEveryView("02-resistance");
    }

    // 3. The turns ratio over the taps 7..9, from where the tap changer stands.
    void TurnsRatio() {
        ASSERT_NO_FATAL_FAILURE(ChooseOnItsButton(d, APP_TR));
        SetTapSequence(7, 9);
        d.Click(Key(kStartKey));
        ASSERT_NO_FATAL_FAILURE(ConfirmSequenceStart());
        ASSERT_TRUE(RunToTheEnd(900'000));
        const std::vector<Stored> records = StoredRecords(d);
        ASSERT_EQ(records.size(), 9u) << BoxText();
        std::vector<int> taps;
        for (size_t step = 0; step < 3; ++step) {
            const int tap = records[step * 3].tap;
            taps.push_back(tap);
            ExpectScenarioRatios(records, step * 3, tap);
        }
        EXPECT_EQ(TapsOf(taps), (std::set<int>{7, 8, 9}));
        EXPECT_EQ(ActualTap(), taps.back());
        EXPECT_TRUE(OutputsOff());
        ShootEveryView("03-turns-ratio");
    }

    // 4. The vector group: YNd11, the neutral on the HV side only.
    void VectorGroup() {
        ASSERT_NO_FATAL_FAILURE(ChooseOnItsButton(d, APP_VGD));
        ASSERT_TRUE(Look(kVgdStartKey).enabled);
        d.Click(Key(kVgdStartKey));
        ASSERT_TRUE(RunToTheEnd(600'000));
        EXPECT_EQ(d.Read<int>([] { return theMeasSystem->GetMeasError(); }), 0);
        const std::optional<CVGDRecord> record = VgdPairRecord(d);
        ASSERT_TRUE(record) << BoxText();
        EXPECT_EQ(record->clock, 11);
        EXPECT_TRUE(record->primaryNeutral != 0);
        EXPECT_FALSE(record->secondaryNeutral != 0);
        for (size_t i = 0; i < 3; ++i) {
            const double off = std::remainder(record->shift[i] - 30.0 * 11, 360.0);
            EXPECT_LT(std::fabs(off), 1.0) << "shift " << i;
        }
        EXPECT_TRUE(OutputsOff());
        // The matrix is its result and its list: the vector group offers no other view.
        EXPECT_EQ(Look(kViewKey), (KeyLook{L"", 0, false}));
        ShootDay(d, "04-vector-group-result");
    }

    // 5. The magnetic balance at the tap where the changer stands.
    void MagneticBalance() {
        ASSERT_NO_FATAL_FAILURE(ChooseOnItsButton(d, APP_MB));
        ASSERT_TRUE(Look(kMbStartKey).enabled);
        d.Click(Key(kMbStartKey));
        ASSERT_TRUE(RunToTheEnd(600'000));
        EXPECT_EQ(d.Read<int>([] { return theMeasSystem->GetMeasError(); }), 0);
        const std::vector<CMBRecord> records = MbRecords(d);
        ASSERT_EQ(records.size(), 1u) << BoxText();
        EXPECT_EQ(records[0].TapIndex, ActualTap());
        ExpectCorePattern(records[0]);
        EXPECT_TRUE(OutputsOff());
        ShootEveryView("05-magnetic-balance");
    }

    // 6. The short-circuit impedance over the taps 7..9 with the LV terminals shorted by the
    // fixture's bars, which come off again after it.
    void ShortCircuitImpedance() {
        m_program.Switch("lv_short=on");
        ASSERT_NO_FATAL_FAILURE(ChooseOnItsButton(d, APP_SCI));
        SetTapSequence(7, 9);
        d.Click(Key(kSciStartKey));
        ASSERT_NO_FATAL_FAILURE(ConfirmSequenceStart());
        ASSERT_TRUE(RunToTheEnd(900'000));
        const std::vector<SciStored> records = SciRecords(d);
        ASSERT_EQ(records.size(), 3u) << BoxText();
        std::vector<int> taps;
        for (const SciStored& r : records) {
            taps.push_back(r.tap1);
            ExpectScenarioImpedance(r, r.tap1);
            if (r.tap1 == ScenarioTransformer::kNominalTap) {
                const double uk = ScenarioTransformer::NominalUkPercent();
                EXPECT_NEAR(r.epsilon, uk, uk * 0.005);
            }
        }
        EXPECT_EQ(TapsOf(taps), (std::set<int>{7, 8, 9}));
        EXPECT_TRUE(OutputsOff());
        ShootEveryView("06-short-circuit");
        m_program.Switch("lv_short=off");
    }

    // 7. The demagnetisation of HV phase A.
    void Demagnetisation() {
        // Its button, below those of the applications before, shows once the column scrolls.
        ASSERT_NO_FATAL_FAILURE(ChooseOnItsButton(d, APP_DEM));
        ASSERT_NO_FATAL_FAILURE(Demagnetise());
        ASSERT_EQ(DemRecordCount(), 1) << BoxText();
        const CDemRecord record = DemRecord(0);
        const int maxCycles = d.Read<int>([] { return theSetupData->GetMaxCycles(); });
        EXPECT_GE(record.m_nCycles, 1);
        EXPECT_LT(record.m_nCycles, maxCycles) << "converged before the most cycles";
        EXPECT_EQ(record.m_nWinding, 0);
        EXPECT_EQ(record.m_nPhase, 0);
        EXPECT_TRUE(d.Read<bool>([] { return theMeasSystem->GetDemagFlag(); }));
        EXPECT_EQ(d.Read<int>([] { return theMeasSystem->GetMeasError(); }), 0);
        EXPECT_TRUE(OutputsOff());
        const std::array<float, 2> flux = d.Read<std::array<float, 2>>([] {
            theMeasSystem->CopyDemResults();
            return theMeasSystem->GetLive().demagFlux;
        });
        const float limit = d.Read<float>([] { return theSetupData->GetRelResidualFlux(); });
        EXPECT_LT(std::fabs(flux[0]), limit * flux[1]) << "below the residual flux set";
        ShootEveryView("07-demagnetisation");
    }

    // 8. The tap changer test: three changes upwards from where the changer stands.
    void TapChanger() {
        ASSERT_NO_FATAL_FAILURE(ChooseOnItsButton(d, APP_TC));
        const int first = ActualTap();
        ASSERT_GE(first, 0);
        const int last = first + 3;
        PrepareTapRange(d, first, last);
        d.Click(Key(kTcStartKey));
        ASSERT_NO_FATAL_FAILURE(ConfirmSequenceStart());
        ASSERT_TRUE(RunToTheEnd(3'600'000));
        ASSERT_NO_FATAL_FAILURE(ExpectEveryTransitionUp(
            d.Read<std::vector<TcTransition>>([] { return TransitionsOf(*theMeasDataTC); }), first,
            last, false));
        EXPECT_EQ(ActualTap(), last);
        EXPECT_TRUE(OutputsOff());
        ShootEveryView("08-tap-changer");
    }

    // The Setup key, the Temperature page, and on it the instrument's sockets 1 to 3 placed on
    // the ambient, the oil and the winding in the probe dialog, each enabled there; OK on both.
    void PlaceTheProbes() {
        d.Click(Key(kSetupKey));
        ASSERT_TRUE(d.FindTop(setup_ids::kDialog)) << BoxText();
        const ui::WindowId tabs = d.Ctl(d.Top(setup_ids::kDialog), setup_ids::kTab);
        const std::optional<ui::Point> page =
            d.Read<std::optional<ui::Point>>([&]() -> std::optional<ui::Point> {
                const auto* t =
                    static_cast<const ui::TabControl*>(m_program.Root().Windows().Find(tabs));
                for (int i = 0; i < t->ItemCount(); ++i) {
                    if (t->ItemText(i).starts_with(L"Temp")) {
                        const ui::Rect r = t->ClientToScreen(t->ItemRect(i));
                        return ui::Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
                    }
                }
                return std::nullopt;
            });
        ASSERT_TRUE(page) << "no Temperature page";
        d.ClickAt(*page);
        // The instrument scans its sensors every few seconds.
        d.Advance(5'000);
        const ui::WindowId list = d.Ctl(d.Top(setup_ids::kDialog), setup_p4_ids::kList);
        ASSERT_TRUE(list);
        struct Probe {
            int row;
            int spot;
        };
        constexpr Probe kProbes[] = {{0, temp_probe_ids::kAmbientSpot},
                                     {1, temp_probe_ids::kOilSpot},
                                     {2, temp_probe_ids::kWindingSpot}};
        for (const Probe& probe : kProbes) {
            SCOPED_TRACE(probe.row);
            d.ClickAt(d.Read<ui::Point>([&] {
                const auto* view =
                    static_cast<const ui::ListView*>(m_program.Root().Windows().Find(list));
                ui::Rect cell;
                EXPECT_TRUE(GetListCellRect(*view, probe.row, kPositionColumn, cell));
                return ui::Point{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
            }));
            const ui::WindowId dialog = d.FindTop(temp_probe_ids::kDialog);
            ASSERT_TRUE(dialog);
            const ui::WindowId enabled = d.Ctl(dialog, temp_probe_ids::kEnabled);
            if (d.Describe(enabled)["check"] != L"1") {
                d.Click(enabled);
            }
            const ui::Rect spot = d.ScreenRect(d.Ctl(dialog, probe.spot));
            d.ClickAt({(spot.left + spot.right) / 2, (spot.top + spot.bottom) / 2});
            if (probe.row == 2) {
                ShootDay(d, "09-probe-winding");
            }
            d.Click(d.Ctl(dialog, temp_probe_ids::kOk));
            ASSERT_FALSE(d.FindTop(temp_probe_ids::kDialog));
        }
        ShootDay(d, "09-setup-temperature");
        d.Click(d.Ctl(d.Top(setup_ids::kDialog), setup_ids::kOk));
        ASSERT_FALSE(d.FindTop(setup_ids::kDialog)) << BoxText();
        const std::array<SensorEntry, 3> placed = d.Read<std::array<SensorEntry, 3>>([] {
            return std::array<SensorEntry, 3>{theSetupData->GetSensor(0, 0),
                                              theSetupData->GetSensor(0, 1),
                                              theSetupData->GetSensor(0, 2)};
        });
        const int positions[] = {rise::kAmbientPosition, rise::kOilPosition,
                                 rise::kWindingPosition};
        for (size_t i = 0; i < placed.size(); ++i) {
            EXPECT_EQ(placed[i].Act, 1) << i;
            EXPECT_EQ(placed[i].Position, positions[i]) << i;
        }
    }

    // 9. The temperature rise of the transformer standing at the room's 20 °C, the probes
    // plugged on it, until its temperatures have stayed stable for the stable time; then the
    // heat run it hands over to, HV phase A at the tap where the changer stands.
    void TemperatureRiseAndHeatRun() {
        m_program.Switch("probe.int.0=ambient");
        m_program.Switch("probe.int.1=oil");
        m_program.Switch("probe.int.2=winding");
        // The instrument reads its probes once a second.
        d.Advance(2000);
        ASSERT_NO_FATAL_FAILURE(ChooseOnItsButton(d, APP_RIS));
        ASSERT_NO_FATAL_FAILURE(PlaceTheProbes());
        d.Do([] {
            CSetupData& setup = *theSetupData;
            setup.SetTemperatureRiseInterval(rise::kInterval);
            setup.SetStep1Time(rise::kStableHours);
            setup.SetStep2Time(0.0f);
            setup.SetDeltaT(rise::kThreshold);
            for (int k = 0; k < RIS_GRADIENTS; ++k) {
                setup.SetActTemp(k, k == rise::kOilGradient || k == rise::kWindingGradient ? 1 : 0);
            }
        });
        d.Broadcast(WM_DATA_CHANGED, DATA_SETTINGS, 0);
        d.Click(Key(kStartKey));
        ASSERT_NE(BoxText().find(L"Make sure"), std::wstring::npos) << plat::EncodeUtf8(BoxText());
        d.Answer(msg_dlg_ids::kButton1);
        ASSERT_TRUE(m_program.RunUntil(
            [] { return theMeasDataRis->m_nStepState == CAppRis::STEP_1_WAITING; },
            10 * rise::kInterval * 1000, 1000));
        EXPECT_NE(BoxText().find(L"Cooling Curve"), std::wstring::npos)
            << plat::EncodeUtf8(BoxText());
        d.Answer(msg_dlg_ids::kButton1);
        const std::vector<RisRow> rise = ValuesOf(d).rise;
        ASSERT_GE(rise.size(), 4u);
        for (size_t j = 0; j < rise.size(); ++j) {
            SCOPED_TRACE(j);
            EXPECT_EQ(rise[j].elapsed, static_cast<int>(j) * rise::kInterval);
            EXPECT_NEAR(rise[j].ambient, 20.0, 0.2);
            EXPECT_NEAR(rise[j].oil, 20.0, 1.0);
            EXPECT_NEAR(rise[j].winding, 20.0, 1.0);
        }
        ShootEveryView("09-temperature-rise");
        d.Click(Key(kStartKey));
        ASSERT_TRUE(m_program.RunUntil([] { return !theMeasStatus->IsBusy(); }, 2000));
        ASSERT_EQ(d.Read<int>([] { return g_nActiveApp; }), APP_HR) << "the cooling curve is next";

        const int tap = ActualTap();
        PrepareHeatRunHvPhase(d, kHeatRunInterval, kHeatRunPoints);
        d.Click(Key(kStartKey));
        ASSERT_TRUE(IsBusy()) << "the heat run's timer runs";
        d.Advance(20'000);
        d.Click(Key(kHeatRunStartMeasKey));
        ASSERT_TRUE(RunToTheEnd(1'200'000));
        const std::vector<HrRow> samples = ValuesOf(d).heatRun;
        ASSERT_EQ(samples.size(), kHeatRunPoints) << BoxText();
        for (const HrRow& s : samples) {
            SCOPED_TRACE(testing::Message() << "at " << s.elapsed << " s");
            EXPECT_EQ(s.tap, tap);
            EXPECT_NEAR(s.resistance, HvOhms(tap), HvOhms(tap) * 0.01);
        }
        EXPECT_TRUE(OutputsOff());
        ShootEveryView("09-heat-run");
    }

    // 10. File > Save as, the name typed on the keyboard.
    void SaveUnderAName() {
        ASSERT_NO_FATAL_FAILURE(ChooseFileCommand(d, file_ids::kSaveAs));
        const ui::WindowId keyboard = d.Top(keyboard_ids::kDialog);
        ASSERT_TRUE(keyboard);
        d.Click(d.Ctl(keyboard, keyboard_ids::kClear));
        d.Type(std::wstring(kTestName));
        d.Click(d.Ctl(keyboard, keyboard_ids::kOk));
        ASSERT_EQ(BoxText(), L"");
        EXPECT_EQ(d.Text(Ctl(main_ids::kTestNameLabel)), kTestName);
        EXPECT_FALSE(d.Read<bool>([] { return theMeasStatus->HasUnsavedData(); }));
    }

    std::string Printed() {
        std::ifstream in(m_printed, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    std::filesystem::path m_printed;
};

TEST_F(DayOnScreen, AYNd11TransformerFromItsDefinitionToThePrintedReport) {
    ASSERT_NO_FATAL_FAILURE(DefineTheTransformer());
    ASSERT_NO_FATAL_FAILURE(WindingResistance());
    ASSERT_NO_FATAL_FAILURE(TurnsRatio());
    ASSERT_NO_FATAL_FAILURE(VectorGroup());
    ASSERT_NO_FATAL_FAILURE(MagneticBalance());
    ASSERT_NO_FATAL_FAILURE(ShortCircuitImpedance());
    ASSERT_NO_FATAL_FAILURE(Demagnetisation());
    ASSERT_NO_FATAL_FAILURE(TapChanger());
    ASSERT_NO_FATAL_FAILURE(TemperatureRiseAndHeatRun());
    ASSERT_NO_FATAL_FAILURE(SaveUnderAName());
    const DayValues measured = ValuesOf(d);

    // 11. The program ends and starts again on the same data.
    const std::filesystem::path before = m_program.DataRoot().Root();
    m_program.End();
    TestProgram again(StartedAgainOn(kScenario, before));
    ASSERT_TRUE(again.IsRunning());
    again.CloseStartupWarning();
    ui::TestDriver& later = again.Driver();
    ASSERT_TRUE(again.RunUntil([] { return theMeasSystem->GetRunState() == RUN_STANDBY; }, 20'000));
    EXPECT_TRUE(ValuesOf(later).resistance.empty()) << "a new test after the start";

    // 12. File > Load: the test saved under its name holds what was measured.
    ASSERT_NO_FATAL_FAILURE(LoadStoredTest(again, std::wstring(kTestName)));
    const DayValues opened = ValuesOf(later);
    ASSERT_NO_FATAL_FAILURE(ExpectSameValues(opened, measured));
    EXPECT_EQ(later.Read<std::wstring>([] { return theDutData->GetSerialNumber(); }), kSerial);
    EXPECT_EQ(later.Read<std::wstring>([] { return theDutData->GetNotes(); }), kNotes);
    EXPECT_EQ(later.Text(later.Ctl(later.Top(main_ids::kDialog), main_ids::kTestNameLabel)),
              kTestName);
    ShootDay(later, "12-opened");

    // 13. File > Export of every part into the export folder, under the test's name as the
    // keyboard proposes it.
    ASSERT_NO_FATAL_FAILURE(ChooseFileCommand(later, file_ids::kExport));
    ASSERT_TRUE(later.FindTop(output_sltn_ids::kDialog));
    for (const int box : kSelectionSettings) {
        SetTicked(later, box, true);
    }
    for (const int box : kSelectionMeasurements) {
        SetTicked(later, box, true);
    }
    SetTicked(later, output_sltn_ids::kInternal, true);
    SetTicked(later, output_sltn_ids::kActualFile, true);
    ShootDay(later, "13-export-selection");
    later.Click(later.Ctl(later.Top(output_sltn_ids::kDialog), output_sltn_ids::kOk));
    EXPECT_TRUE(later.Read<bool>([] {
        bool all = !theUserSettings->GetExportUSB() && !theUserSettings->GetExportAll();
        for (int app = 0; app < CUserSettings::kApplications; ++app) {
            all = all && theUserSettings->GetExportMeas(app);
        }
        return all;
    })) << "the selection is the user settings' export selection";
    const ui::WindowId keyboard = later.FindTop(keyboard_ids::kDialog);
    ASSERT_TRUE(keyboard);
    later.Click(later.Ctl(keyboard, keyboard_ids::kOk));
    const ui::WindowId done = later.FindTop(msg_dlg_ids::kDialog);
    ASSERT_TRUE(done);
    EXPECT_NE(later.Text(later.Ctl(done, msg_dlg_ids::kText)).find(L"Export"), std::wstring::npos)
        << plat::EncodeUtf8(later.Text(later.Ctl(done, msg_dlg_ids::kText)));
    later.Answer(msg_dlg_ids::kButton1);
    const std::wstring exportPath =
        later.Read<std::wstring>([] { return theFileMgr->GetExportFolder(); }) + L"\\" +
        std::wstring(kTestName) + L".csv";
    const auto exportFile = again.DataRoot().Resolve(exportPath);
    ASSERT_TRUE(exportFile && std::filesystem::is_regular_file(*exportFile))
        << plat::EncodeUtf8(exportPath);
    ASSERT_NO_FATAL_FAILURE(ExpectExportHolds(plat::test::Content(*exportFile), measured));
    const std::filesystem::path exportedPdf =
        std::filesystem::path(*exportFile).replace_extension(".pdf");
    ASSERT_NO_FATAL_FAILURE(ExpectPdfReportHolds(exportedPdf, measured));
    // The same report on a PC: the command on the saved test file and the instrument's data
    // root gives the export's report, word for word.
    const auto savedTest = again.DataRoot().Resolve(later.Read<std::wstring>([] {
        return theFileMgr->GetTestFolder();
    }) + L"\\" + std::wstring(kTestName) + std::wstring(kDatExtension));
    ASSERT_TRUE(savedTest);
    const std::filesystem::path commandPdf =
        std::filesystem::current_path() / "artefacts" / "day" / "command-report.pdf";
    ASSERT_TRUE(testkit::ToolOutput(
        TESTSET_EXE, {"report", savedTest->string(), "--output", commandPdf.string(), "--data",
                      again.DataRoot().Root().string()}));
    const std::optional<std::string> commandText = testkit::PdfText(commandPdf);
    ASSERT_TRUE(commandText);
    EXPECT_EQ(*commandText, testkit::PdfText(exportedPdf).value_or(""));

    // 14. File > Print of every part on the printer, whose port is a file here.
    ASSERT_NO_FATAL_FAILURE(ChooseFileCommand(later, file_ids::kPrint));
    ASSERT_TRUE(later.FindTop(output_sltn_ids::kDialog));
    SetTicked(later, kSelectionSettings[0], false);
    for (const int box : kSelectionMeasurements) {
        SetTicked(later, box, true);
    }
    SetTicked(later, output_sltn_ids::kAllMeas, true);
    ShootDay(later, "14-print-selection");
    later.Click(later.Ctl(later.Top(output_sltn_ids::kDialog), output_sltn_ids::kOk));
    EXPECT_FALSE(later.FindTop(msg_dlg_ids::kDialog));
    ASSERT_NO_FATAL_FAILURE(ExpectReportHolds(Printed(), measured));
}

}  // namespace
}  // namespace program_test
