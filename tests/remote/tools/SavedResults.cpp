// The results of the test in the automatic save ("Test.rec") under a data root, one line per
// record of "name=value" fields, read by the program's own test record reader: the winding
// resistance, turns ratio, demagnetisation and vector group records and every heat run sample.
// The remote control's client tests compare them with what the result commands answered.
//
// With --files, every test file and settings file of the data root and the warning sound, each
// read by the program's own reader: a "FILE path=... read=ok|damaged" line per file (the path below
// the data root), followed, for the automatic save and the test files, by the lines of their
// records.
//
// Usage: saved_results [--files] DATA_ROOT
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "foundation/ConfigIni.h"
#include "foundation/KeyValueFile.h"
#include "foundation/MyBinFile.h"
#include "platform/base/DataRoot.h"
#include "platform/base/Registry.h"
#include "platform/base/TextCodec.h"
#include "platform/devices/Wav.h"
#include "testkit/SavedRecord.h"
#include "testrecord/MeasDataDem.h"
#include "testrecord/MeasDataHR.h"
#include "testrecord/MeasDataRes.h"
#include "testrecord/MeasDataTR.h"
#include "testrecord/MeasDataVGD.h"
#include "testrecord/StoreIo.h"
#include "testrecord/TestData.h"
#include "testrecord/TestRecord.h"

namespace {

namespace fs = std::filesystem;

// Nine significant digits give a float back exactly.
void PrintRecords(CTestData& test) {
    const CMeasDataRes& res = test.GetMeasDataRes();
    for (int i = 0; i < res.GetCount(); ++i) {
        const CResRecord& r = res.GetRecord(i);
        fmt::print("RES winding={} tap={} phase={} R={:.9g} I={:.9g} T={:.9g}\n", r.m_nWinding,
                   r.m_nTap, r.m_nPhase, r.m_fResistance, r.m_fCurrent, r.m_fMeanTemp);
    }
    const CMeasDataTR& tr = test.GetMeasDataTR();
    for (int i = 0; i < tr.GetCount(); ++i) {
        const CTRRecord& r = tr.GetRecord(i);
        fmt::print(
            "TR phase={} RR={:.9g} RV={:.9g} RT={:.9g} Phase={:.9g} Current={:.9g} "
            "Voltage={:.9g} Frequency={:.9g}\n",
            r.PhaseIndex, r.RatioRaw, r.RatioVolts, r.RatioTurns, r.PhaseAngle, r.Current,
            r.Voltage, r.Frequency);
    }
    const CMeasDataDem& dem = test.GetMeasDataDem();
    for (int i = 0; i < dem.GetCount(); ++i) {
        const CDemRecord& r = dem.GetRecord(i);
        fmt::print("DEM winding={} phase={} cycles={} duration={}\n", r.m_nWinding, r.m_nPhase,
                   r.m_nCycles, r.m_nDuration);
    }
    const CMeasDataVGD& vgd = test.GetMeasDataVGD();
    for (int i = 0; i < vgd.GetCount(); ++i) {
        const CVGDRecord& r = vgd.GetRecord(i);
        fmt::print("VGD id={} clock={} shift1={:.9g} shift2={:.9g} shift3={:.9g}\n", r.id, r.clock,
                   r.shift[0], r.shift[1], r.shift[2]);
    }
    const CMeasDataHR& hr = test.GetMeasDataHR();
    for (int i = 0; i < hr.GetCount(); ++i) {
        const CHRSeries& series = hr.GetRecord(i);
        for (int j = 0; j < hr.GetSampleCount(i); ++j) {
            const CHRSample& s = hr.GetSample(i, j);
            fmt::print("HR winding={} tap={} phase={} sample={} elapsed={} R={:.9g}\n",
                       series.nWinding, series.nTap, series.nPhase, j + 1, s.nElapsed,
                       s.fResistance);
        }
    }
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
