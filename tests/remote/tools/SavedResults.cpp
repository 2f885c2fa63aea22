// The winding resistance and turns ratio results of the test in the automatic save ("Test.rec")
// under a data root, one line per record of "name=value" fields, read by the program's own test
// record reader. The remote control's client test compares them with what the result commands
// answered.
//
// Usage: saved_results DATA_ROOT
#include <cstdio>
#include <filesystem>

#include <fmt/format.h>

#include "platform/base/DataRoot.h"
#include "testkit/SavedRecord.h"
#include "testrecord/MeasDataRes.h"
#include "testrecord/MeasDataTR.h"
#include "testrecord/TestData.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: saved_results DATA_ROOT\n", stderr);
        return 2;
    }
    plat::DataRoot root{std::filesystem::path(argv[1])};
    const plat::DataRootScope scope(root);
    CTestData test;
    if (!testkit::ReadAutoSavedRecord(test, L"\\Program\\Test.rec")) {
        std::fputs("saved_results: Test.rec does not read\n", stderr);
        return 1;
    }
    // Nine significant digits give a float back exactly.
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
    return 0;
}
