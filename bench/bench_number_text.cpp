/*
 * Times the conversion of float values to display text over one fixed table: once with prefix mode
 * and unit through ValueUnitFloatText, once through FormatSignificant, which takes only the value
 * and its format.
 */
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <string>

#include "foundation/NoValue.h"
#include "foundation/NumberText.h"
#include "foundation/UnitTexts.h"

namespace {

// kSamples fills these fields by position, so a change of their order needs its rows changed too.
struct Sample {
    float v;
    uint32_t format;
    int prefixMode;
    uint16_t unit;
};

// Values as the result stores and the live displays format them: every prefix, every format
// mode, zero and the no-value marker.
constexpr std::array<Sample, 12> kSamples{{
    {0.0015f, 0x103, 0, kUnitVolt},
    {-2.5e6f, 0x103, 0, kUnitOhm},
    {0.0f, 0x201, 0, kUnitVolt},
    {12.333333f, 3, 4, 0},
    {1.23e-4f, 0x303, 0, kUnitOhm},
    {999.96f, 3, 0, kUnitVolt},
    {4.5e9f, 0x104, 0, kUnitOhm},
    {7.5e-8f, 0x102, 0, kUnitVolt},
    {230.4f, 0x201, 3, kUnitVolt},
    {0.987654f, 5, 5, kUnitOhm},
    {NO_VALUE_FLOAT, 0x103, 0, kUnitVolt},
    {1e-10f, 3, 0, kUnitOhm},
}};

void BM_ValueUnitFloatText(benchmark::State& state) {
    // Called ahead of the loop, so its cost stays out of the timing.
    LoadPrefixTexts();
    for (auto _ : state) {
        for (const Sample& s : kSamples) {
            std::wstring text = ValueUnitFloatText(s.v, s.format, s.prefixMode, s.unit);
            // Nothing else reads the text; this keeps the compiler from dropping the work.
            benchmark::DoNotOptimize(text);
        }
    }
    // Counts values, not passes: 1000 iterations over 12 samples give 12000 items.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kSamples.size()));
}
BENCHMARK(BM_ValueUnitFloatText);

void BM_FormatSignificant(benchmark::State& state) {
    for (auto _ : state) {
        for (const Sample& s : kSamples) {
            std::wstring text = FormatSignificant(s.v, s.format);
            benchmark::DoNotOptimize(text);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kSamples.size()));
}
BENCHMARK(BM_FormatSignificant);

}  // namespace
