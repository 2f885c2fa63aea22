// The results of the test in the automatic save ("Test.rec") under a data root, one line per
// record of "name=value" fields (lists of values joined by commas, rows of a matrix by
// semicolons), read by the program's own test record reader. The remote control's client tests
// compare them with what the result commands answered and with the simulated transformer.
//
// With --files, every test file and settings file of the data root and the warning sound, each
// read by the program's own reader: a "FILE path=... read=ok|damaged" line per file (the path below
// the data root), followed, for the automatic save and the test files, by the lines of their
// records.
//
// Usage: saved_results [--files] DATA_ROOT
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <fmt/format.h>

#include "foundation/ConfigIni.h"
#include "foundation/DateTimeText.h"
#include "foundation/KeyValueFile.h"
#include "foundation/MyBinFile.h"
#include "platform/base/DataRoot.h"
#include "platform/base/Registry.h"
#include "platform/base/TextCodec.h"
#include "platform/devices/Wav.h"
#include "testkit/SavedRecord.h"
#include "testrecord/MeasDataDem.h"
#include "testrecord/MeasDataHR.h"
#include "testrecord/MeasDataMB.h"
#include "testrecord/MeasDataRes.h"
#include "testrecord/MeasDataRis.h"
#include "testrecord/MeasDataSCI.h"
#include "testrecord/MeasDataTC.h"
#include "testrecord/MeasDataTR.h"
#include "testrecord/MeasDataVGD.h"
#include "testrecord/StoreIo.h"
#include "testrecord/TestData.h"
#include "testrecord/TestRecord.h"

namespace {

namespace fs = std::filesystem;

// Nine significant digits give a float back exactly.
template <typename T>
std::string List(std::span<const T> values) {
    std::string text;
    for (const T& value : values) {
        text += text.empty() ? "" : ",";
        if constexpr (std::is_floating_point_v<T>) {
            text += fmt::format("{:.9g}", value);
        } else {
            text += fmt::format("{}", static_cast<int64_t>(value));
        }
    }
    return text;
}

template <typename T, size_t N>
std::string List(const std::array<T, N>& values) {
    return List(std::span<const T>(values));
}

// A start time as the remote control answers it, its date and its time in two fields.
std::string Started(int64_t time) {
    const std::wstring text = FormatDateTime(time);
    const size_t blank = text.find(L' ');
    const std::string narrow(text.begin(), text.end());
    return blank == std::wstring::npos
               ? fmt::format("date={} time=", narrow)
               : fmt::format("date={} time={}", narrow.substr(0, blank), narrow.substr(blank + 1));
}

void PrintResistance(const CMeasDataRes& res) {
    for (int i = 0; i < res.GetCount(); ++i) {
        const CResRecord& r = res.GetRecord(i);
        fmt::print("RES winding={} tap={} phase={} R={:.9g} I={:.9g} T={:.9g}\n", r.m_nWinding,
                   r.m_nTap, r.m_nPhase, r.m_fResistance, r.m_fCurrent, r.m_fMeanTemp);
    }
}

void PrintTurnsRatio(const CMeasDataTR& tr) {
    for (int i = 0; i < tr.GetCount(); ++i) {
        const CTRRecord& r = tr.GetRecord(i);
        fmt::print(
            "TR phase={} RR={:.9g} RV={:.9g} RT={:.9g} Phase={:.9g} Current={:.9g} "
            "Voltage={:.9g} Frequency={:.9g}\n",
            r.PhaseIndex, r.RatioRaw, r.RatioVolts, r.RatioTurns, r.PhaseAngle, r.Current,
            r.Voltage, r.Frequency);
    }
}

void PrintVectorGroup(const CMeasDataVGD& vgd) {
    for (int i = 0; i < vgd.GetCount(); ++i) {
        const CVGDRecord& r = vgd.GetRecord(i);
        std::string cells;
        for (const auto& row : r.cells) {
            cells += (cells.empty() ? "" : ";") + List(row);
        }
        fmt::print("VGD pair={} clock={} shift={} neutral={},{} cells={} voltage={:.9g}\n", r.id,
                   r.clock, List(r.shift), r.primaryNeutral, r.secondaryNeutral, cells, r.voltage);
    }
}

void PrintDemagnetisation(const CMeasDataDem& dem) {
    for (int i = 0; i < dem.GetCount(); ++i) {
        const CDemRecord& r = dem.GetRecord(i);
        fmt::print("DEM winding={} phase={} cycles={} duration={}\n", r.m_nWinding, r.m_nPhase,
                   r.m_nCycles, r.m_nDuration);
    }
}

// Each series, then each of its samples: the resistance, the current and the average
// temperature.
void PrintHeatRun(const CMeasDataHR& hr) {
    for (int i = 0; i < hr.GetCount(); ++i) {
        const CHRSeries& s = hr.GetRecord(i);
        const int count = hr.GetSampleCount(i);
        fmt::print("HR series={} winding={} tap={} phase={} {} interval={} count={}\n", i,
                   s.nWinding, s.nTap, s.nPhase, Started(s.nTime), s.nInterval, count);
        for (int j = 0; j < count; ++j) {
            const CHRSample& sample = s.aSamples[j];
            fmt::print("HRS series={} sample={} elapsed={} R={:.9g} I={:.9g} T={:.9g}\n", i, j + 1,
                       sample.nElapsed, sample.fResistance, sample.fCurrent, sample.fAverageTemp);
        }
    }
}

// Each data set, then each of its samples: the readings of the first probe group, the means
// per position and the rises.
void PrintTemperatureRise(const CMeasDataRis& ris) {
    for (int i = 0; i < RIS_DATA_SETS; ++i) {
        const CRisDataSet& set = ris.GetRecord(i);
        if (!set.IsUsed()) {
            continue;
        }
        const int count = ris.GetSampleCount(i);
        fmt::print("RIS set={} {} interval={} count={} step1={} step2={}\n", i + 1,
                   Started(set.nStartTime), set.nInterval, count, set.nStep1Count, set.nStep2Count);
        for (int j = 0; j < count; ++j) {
            const CRisSample& s = set.aSamples[j];
            fmt::print("RISS set={} sample={} elapsed={} readings={} means={} rises={}\n", i + 1,
                       j + 1, s.nElapsed,
                       List(std::span<const float>(s.afReading).first(PROBE_CHANNELS)),
                       List(s.afMean), List(s.afGradient));
        }
    }
}

// The ratios of each injection's three positions (the energised one first), by rows.
void PrintMagneticBalance(const CMeasDataMB& mb) {
    for (int i = 0; i < mb.GetCount(); ++i) {
        const CMBRecord& r = mb.GetRecord(i);
        std::string ratios;
        std::string currents;
        for (int j = 0; j < MB_INJECTIONS; ++j) {
            ratios += (j == 0 ? "" : ";") + List(r.Ratio[j]);
            currents += (j == 0 ? "" : ",") + fmt::format("{:.9g}", r.Current[j][0]);
        }
        fmt::print("MB tap={} applied={:.9g} ratio={} current={}\n", r.TapIndex, r.AppliedVoltage,
                   ratios, currents);
    }
}

void PrintShortCircuit(const CMeasDataSCI& sci) {
    for (int i = 0; i < sci.GetCount(); ++i) {
        const CSCIRecord& r = sci.GetRecord(i);
        fmt::print(
            "SCI pair={} tap1={} tap2={} single={} U={} I={} Z={} epsilon={} Z3={:.9g} "
            "epsilon3={:.9g}\n",
            r.WindingPair, r.Tap1, r.Tap2, r.SinglePhase, List(r.Voltage), List(r.Current),
            List(r.Impedance), List(r.Epsilon), r.ThreePhaseImpedance, r.ThreePhaseEpsilon);
    }
}

// Each transition with the static resistances before and after it and its switching times.
void PrintTapChanger(const CMeasDataTC& tc) {
    for (int i = 0; i < tc.GetCount(); ++i) {
        const CTCRecord& r = tc.GetRecord(i);
        fmt::print(
            "TC winding={} from={} to={} current={:.9g} curves={} before={} after={} fall={} "
            "rise={}\n",
            r.winding, r.fromTap, r.toTap, r.testCurrent, List(r.curveValid), List(r.rBefore),
            List(r.rAfter), List(r.tFall), List(r.tRise));
    }
}

// Every record of the test, application by application.
void PrintRecords(CTestData& test) {
    PrintResistance(test.GetMeasData<APP_RES>());
    PrintTurnsRatio(test.GetMeasData<APP_TR>());
    PrintVectorGroup(test.GetMeasData<APP_VGD>());
    PrintDemagnetisation(test.GetMeasData<APP_DEM>());
    PrintHeatRun(test.GetMeasData<APP_HR>());
    PrintTemperatureRise(test.GetMeasData<APP_RIS>());
    PrintMagneticBalance(test.GetMeasData<APP_MB>());
    PrintShortCircuit(test.GetMeasData<APP_SCI>());
    PrintTapChanger(test.GetMeasData<APP_TC>());
}

// A test file (".dat": the archive version, then the record) taken into `test` whole, as the
// file manager reads it; false when it does not read.
bool ReadTestFile(CTestData& test, std::wstring_view path) {
    return test.Load([path](CTestData& fresh) {
        CMyBinFile file;
        return file.OpenRead(path, nullptr) && RunGuarded([&] {
                   (void)file.ReadWord();
                   ReadTestRecordFrom(file, TestRecordPartsOf(fresh), false);
               });
    });
}

// The device path of a file below the data root's program or card folder.
std::wstring DevicePath(std::string_view device, const fs::path& relative) {
    std::wstring path(device.begin(), device.end());
    for (const auto& part : relative) {
        path += L'\\';
        path += plat::DecodeUtf8(part.string());
    }
    return path;
}

void PrintFile(const fs::path& relative, bool read) {
    fmt::print("FILE path={} read={}\n", relative.generic_string(), read ? "ok" : "damaged");
}

void PrintTestFile(const fs::path& relative, std::wstring_view device, bool automaticSave) {
    CTestData test;
    const bool read =
        automaticSave ? testkit::ReadAutoSavedRecord(test, device) : ReadTestFile(test, device);
    PrintFile(relative, read);
    if (read) {
        PrintRecords(test);
    }
}

// The ".dat" files of a folder below the card, in name order.
std::vector<fs::path> TestFiles(const fs::path& root, const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(root / folder, error)) {
        if (entry.is_regular_file() && entry.path().extension() == ".dat") {
            files.push_back(folder / entry.path().filename());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Every test file and settings file there is; missing ones are not listed.
void PrintFiles(const fs::path& root) {
    const fs::path testRec = fs::path("program") / "Test.rec";
    if (fs::exists(root / testRec)) {
        PrintTestFile(testRec, L"\\Program\\Test.rec", true);
    }
    const fs::path templateDat = fs::path("program") / "Template.dat";
    if (fs::exists(root / templateDat)) {
        PrintTestFile(templateDat, L"\\Program\\Template.dat", false);
    }
    for (const fs::path& folder : {fs::path("card") / "Test", fs::path("card") / "History"}) {
        for (const fs::path& file : TestFiles(root, folder)) {
            PrintTestFile(file, DevicePath("\\SDCard", file.lexically_relative("card")), false);
        }
    }
    const fs::path userSettings = fs::path("program") / "testset.cfg";
    if (fs::exists(root / userSettings)) {
        CKeyValueFile file(L"\\Program\\testset.cfg");
        PrintFile(userSettings, file.Load());
    }
    // A missing calibration would be written with its defaults by the reader.
    const fs::path calibration = fs::path("program") / "config.ini";
    if (fs::exists(root / calibration)) {
        CConfigIni config;
        PrintFile(calibration, config.Load() != CONFIG_STATE_INVALID);
    }
    // Whether the warning sound decodes; the rate it is read at does not matter for that.
    const fs::path sound = fs::path("program") / "Testing.wav";
    if (fs::exists(root / sound)) {
        PrintFile(sound, static_cast<bool>(plat::LoadWav(root / sound, 44100)));
    }
    const fs::path registry = "registry.txt";
    if (fs::exists(root / registry)) {
        plat::Registry store(root / registry);
        PrintFile(registry, static_cast<bool>(store.Load()));
    }
}

}  // namespace

int main(int argc, char** argv) {
    const bool files = argc == 3 && std::string_view(argv[1]) == "--files";
    if (argc != 2 && !files) {
        std::fputs("usage: saved_results [--files] DATA_ROOT\n", stderr);
        return 2;
    }
    const fs::path folder(argv[argc - 1]);
    plat::DataRoot root{folder};
    const plat::DataRootScope scope(root);
    if (files) {
        PrintFiles(folder);
        return 0;
    }
    CTestData test;
    if (!testkit::ReadAutoSavedRecord(test, L"\\Program\\Test.rec")) {
        std::fputs("saved_results: Test.rec does not read\n", stderr);
        return 1;
    }
    PrintRecords(test);
    return 0;
}
