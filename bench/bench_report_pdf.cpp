#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "app/Options.h"
#include "app/ReportCommand.h"
#include "bench/CpuSeconds.h"
#include "platform/base/DataRoot.h"
#include "testkit/CraftedTest.h"
#include "testkit/PdfTools.h"
#include "testkit/TempFolder.h"
#include "testrecord/StoreTable.h"
#include "testrecord/TestData.h"

// The report of a full test the way the user gets one: `testset report` of a test file, which
// reads the test and the tap changer's curve files beside it, builds the report and writes its
// PDF. The test holds results in all nine applications: the winding resistance and the turns
// ratio at each of 33 taps in three phases, a temperature rise of six hours, a heat run of 200
// samples, and the tap changer's 64 transitions up and down the taps in three phases with their
// recorded curves. Its figures, for the report alone and beside the same test as the earlier
// one (whose comparison doubles the tables): the CPU time of one report (to stay below 0.3 s)
// and the size of the file (below 1 MB).

namespace {

namespace fs = std::filesystem;

constexpr crafted_test::Size kFullTest{.taps = 33,
                                       .ratioPhases = 3,
                                       .transitionPhases = 3,
                                       .riseSamples = 360,
                                       .curves = crafted_test::TransitionCurves::Recorded};
constexpr int kHeatRunSamples = 200;
constexpr int kHeatRunInterval = 10;

// The crafted heat run's series, grown to a cooling curve of its full length: the winding cools
// from 0.16 ohm towards its cold resistance, its temperature with it.
void FillCoolingCurve(CMeasDataHR& store) {
    CHRSeries& series = store.GetRecord(0);
    series.nInterval = kHeatRunInterval;
    for (int j = 0; j < kHeatRunSamples; ++j) {
        const float cooled = static_cast<float>(std::exp(-j / 60.0));
        CHRSample& s = series.aSamples[static_cast<size_t>(j)];
        s.nElapsed = kHeatRunInterval * j;
        s.nNumber = j + 1;
        s.fCurrent = 10.0f;
        s.fAverageTemp = 21.5f + 34.0f * cooled;
        s.fResistance = 0.145f + 0.015f * cooled;
    }
}

// A value of each of the nine sections in the text of the PDF, as its application shows it:
// winding resistance, temperature rise, heat run, demagnetisation, vector group, turns ratio,
// magnetic balance, tap changer, short-circuit impedance.
constexpr const char* kShownInPdf[] = {
    "0.12345", "44.5 \u00B0C", "0.14554", "00:02:05", "330.00",
    "43.323",  "Tap 5",        "0.24680", "5.125",
};

// The full test, written once as the program saves a test, with its curve files beside it.
class FullTestFile {
public:
    FullTestFile() {
        plat::DataRoot root(m_folder.Path());
        const plat::DataRootScope scope(root);
        CTestData test;
        crafted_test::Fill(test, kFullTest);
        FillCoolingCurve(TestStoresOf(test).Get<APP_HR>());
        if (!crafted_test::Save(test, L"\\Full test.dat")) {
            std::abort();
        }
    }

    [[nodiscard]] fs::path Test() const { return m_folder / "Full test.dat"; }
    [[nodiscard]] fs::path Report() const { return m_folder / "Full test.pdf"; }

private:
    testkit::TempFolder m_folder{"bench-report", testkit::TempPlace::Memory};
};

// Ends the benchmark where the PDF lacks a section's value or `more` (may be null): a report
// that lost its content must not pass for a fast one.
void RequireContent(const fs::path& pdf, const char* more) {
    const std::optional<std::string> text = testkit::PdfText(pdf);
    if (!text) {
        std::fprintf(stderr, "bench_report_pdf: no text read from %s\n", pdf.c_str());
        std::abort();
    }
    for (const char* value : kShownInPdf) {
        if (text->find(value) == std::string::npos) {
            std::fprintf(stderr, "bench_report_pdf: the report lacks '%s'\n", value);
            std::abort();
        }
    }
    if (more != nullptr && text->find(more) == std::string::npos) {
        std::fprintf(stderr, "bench_report_pdf: the report lacks '%s'\n", more);
        std::abort();
    }
}

// Runs the command as often as the benchmark asks; with `Reference::Same`, beside the same test
// as the earlier one.
enum class Reference { None, Same };

// The CPU time of the process's first report, which also sets up the fonts and their caches as
// every run of the command on a PC does; the loop's figure is that of a report in a running
// program, as File > Export makes them.
double FirstReportCpuSeconds(const app::ReportOptions& options) {
    static const double seconds = [&] {
        const double before = bench::ProcessCpuSeconds();
        if (app::RunReportCommand(options) != 0) {
            std::abort();
        }
        return bench::ProcessCpuSeconds() - before;
    }();
    return seconds;
}

void RunReports(benchmark::State& state, Reference reference) {
    const FullTestFile file;
    app::ReportOptions options;
    options.test = file.Test();
    options.output = file.Report();
    if (reference == Reference::Same) {
        options.reference = file.Test();
    }
    state.counters["first_report_cpu_s"] = FirstReportCpuSeconds(options);
    const double cpuBefore = bench::ProcessCpuSeconds();
    for (auto _ : state) {
        if (app::RunReportCommand(options) != 0) {
            std::abort();
        }
    }
    state.counters["cpu_s_per_report"] =
        (bench::ProcessCpuSeconds() - cpuBefore) / double(state.iterations());
    state.counters["file_bytes"] = double(fs::file_size(options.output));
    RequireContent(options.output,
                   reference == Reference::Same ? "Comparison with the Earlier Test" : nullptr);
}

void BM_ReportPdf(benchmark::State& state) {
    RunReports(state, Reference::None);
}

void BM_ReportPdfWithReference(benchmark::State& state) {
    RunReports(state, Reference::Same);
}

BENCHMARK(BM_ReportPdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportPdfWithReference)->Unit(benchmark::kMillisecond);

}  // namespace
