#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/CpuSeconds.h"
#include "platform/base/Format.h"
#include "report/PdfWriter.h"
#include "testkit/TempFolder.h"

// The PDF of a test report the size of a full test: a title block and a summary of the
// verdicts, nine sections with their settings and tables (33 taps of three phases for the
// ratio and the resistance), six plots of 200 points. Its figures: the CPU time of one report
// (to stay below 0.3 s) and the size of the file (below 1 MB).

namespace {

using report::Align;
using report::Cell;
using report::Paragraph;
using report::Series;
using report::Table;
using report::TextStyle;
using report::Verdict;

constexpr int kTaps = 33;
constexpr int kPlotPoints = 200;

Cell Judged(double deviation, double limit) {
    return std::abs(deviation) <= limit ? Cell{L"Pass", Verdict::Pass}
                                        : Cell{L"Fail", Verdict::Fail};
}

// A row per tap and phase, as the ratio and the resistance show them.
Table TapTable(const std::wstring& valueName, double base, double limit) {
    Table table{{L"Tap", L"Phase", valueName, L"Deviation", L"Reference", L"Change", L"Verdict"},
                {Align::Right, Align::Left, Align::Right, Align::Right, Align::Right, Align::Right},
                {}};
    for (int tap = 1; tap <= kTaps; ++tap) {
        for (int phase = 0; phase < 3; ++phase) {
            const double deviation = std::sin(tap * 0.7 + phase) * limit * 1.2;
            const double value = base * (1 + (tap - 17) * 0.0125) * (1 + deviation / 100);
            table.rows.push_back({{plat::Sprintf(L"%d", tap)},
                                  {std::wstring(1, L"ABC"[phase])},
                                  {plat::Sprintf(L"%.4f", value)},
                                  {plat::Sprintf(L"%+.3f %%", deviation)},
                                  {plat::Sprintf(L"%.4f", value * 0.999)},
                                  {L"+0.10 %"},
                                  Judged(deviation, limit)});
        }
    }
    return table;
}

Table SmallTable(int rows) {
    Table table{{L"Quantity", L"A", L"B", L"C", L"Unit"},
                {Align::Left, Align::Right, Align::Right, Align::Right},
                {}};
    for (int r = 0; r < rows; ++r) {
        table.rows.push_back({{plat::Sprintf(L"Value %d", r + 1)},
                              {plat::Sprintf(L"%.3f", 1.5 + r)},
                              {plat::Sprintf(L"%.3f", 1.6 + r)},
                              {plat::Sprintf(L"%.3f", 1.7 + r)},
                              {L"mΩ"}});
    }
    return table;
}

report::Plot CurvePlot(const std::wstring& title, int seriesCount) {
    report::Plot plot{title, L"Time / min", L"Value", {}};
    for (int s = 0; s < seriesCount; ++s) {
        Series series{plat::Sprintf(L"Series %d", s + 1),
                      {},
                      {},
                      s == 1 ? Series::Line::Dashed : Series::Line::Solid};
        for (int i = 0; i < kPlotPoints; ++i) {
            series.x.push_back(i * 0.25);
            series.y.push_back(60 * std::exp(-i / 80.0) + 20 + s * 3 + std::sin(i * 0.3));
        }
        plot.series.push_back(std::move(series));
    }
    return plot;
}

report::Document FullReport() {
    report::Document document;
    document.title = L"Test report T-104";
    document.footerLeft = L"T-104 factory acceptance test";
    document.footerCentre = L"Serial 21-0457, program 2.4.1";
    document.blocks.push_back(Paragraph{L"Test report: T-104", TextStyle::Title});
    document.blocks.push_back(SmallTable(12));
    document.blocks.push_back(Paragraph{L"Summary of verdicts", TextStyle::Heading});
    document.blocks.push_back(SmallTable(18));
    const wchar_t* sections[] = {L"Turns ratio",  L"Winding resistance", L"Short-circuit impedance",
                                 L"Vector group", L"Heat run",           L"Temperature rise",
                                 L"Tap changer",  L"Demagnetisation",    L"Magnetic balance"};
    for (int s = 0; s < 9; ++s) {
        document.blocks.push_back(report::PageBreak{});
        document.blocks.push_back(Paragraph{sections[s], TextStyle::Heading});
        document.blocks.push_back(Paragraph{
            L"Test current 10.0 A, test voltage 100 V, frequency 50.0 Hz, criterion 0.05 %, "
            L"winding temperature 21.5 °C, corrected to 75.0 °C with 234.5 for copper.",
            TextStyle::Body});
        if (s == 0) {
            document.blocks.push_back(TapTable(L"Ratio", 25.0, 0.5));
        } else if (s == 1) {
            document.blocks.push_back(TapTable(L"R / mΩ", 250.0, 2.0));
        } else {
            document.blocks.push_back(SmallTable(9));
        }
        if (s < 6) {
            document.blocks.push_back(CurvePlot(sections[s], 3));
        }
    }
    return document;
}

void BM_ReportPdf(benchmark::State& state) {
    const testkit::TempFolder folder("bench-report", testkit::TempPlace::Memory);
    const std::filesystem::path file = folder / "report.pdf";
    const report::Document document = FullReport();
    const double cpuBefore = bench::ProcessCpuSeconds();
    for (auto _ : state) {
        if (!report::WritePdf(document, file.string())) {
            std::abort();
        }
    }
    state.counters["cpu_s_per_report"] =
        (bench::ProcessCpuSeconds() - cpuBefore) / double(state.iterations());
    state.counters["file_bytes"] = double(std::filesystem::file_size(file));
}

BENCHMARK(BM_ReportPdf)->Unit(benchmark::kMillisecond);

}  // namespace
