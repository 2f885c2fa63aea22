/*
 * Times conversions between wide text and UTF-8, UTF-16LE and code page 437, and one formatted
 * print. Each codec benchmark prepares its input first and hands Measure a callable, so that the
 * timed loop holds just the conversion.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "platform/base/Format.h"
#include "platform/base/TextCodec.h"

namespace {

// About 4 KB of the program's kind of text: mostly ASCII with units, umlauts and box drawing,
// and a character the printer cannot print.
std::wstring MixedText() {
    const std::wstring line = L"Ratio 1:12.50 kV, Ω 0.25 µs, ±0.5 °C, Prüfung ─┼─ ok ✓\r\n";
    std::wstring text;
    while (text.size() < 4096) {
        text += line;
    }
    // The line has 56 characters, so 74 copies reach 4144 and the cut leaves the first 8 of the
    // last copy.
    text.resize(4096);
    return text;
}

template <class Run>
void Measure(benchmark::State& state, size_t bytes, Run run) {
    for (auto _ : state) {
        // Keeps the compiler from dropping a conversion whose result nobody reads.
        benchmark::DoNotOptimize(run());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void BM_DecodeUtf8(benchmark::State& state) {
    const std::string bytes = plat::EncodeUtf8(MixedText());
    Measure(state, bytes.size(), [&] { return plat::DecodeUtf8(bytes); });
}
BENCHMARK(BM_DecodeUtf8);

void BM_EncodeUtf8(benchmark::State& state) {
    const std::wstring text = MixedText();
    // The rate counts input bytes, so it depends on the width of wchar_t: 4096 characters are
    // 16,384 bytes at 4 bytes each.
    Measure(state, text.size() * sizeof(wchar_t), [&] { return plat::EncodeUtf8(text); });
}
BENCHMARK(BM_EncodeUtf8);

void BM_DecodeUtf16Le(benchmark::State& state) {
    const std::string bytes = plat::EncodeUtf16Le(MixedText(), plat::Bom::With);
    Measure(state, bytes.size(), [&] { return plat::DecodeUtf16Le(bytes); });
}
BENCHMARK(BM_DecodeUtf16Le);

void BM_EncodeUtf16Le(benchmark::State& state) {
    const std::wstring text = MixedText();
    Measure(state, text.size() * sizeof(wchar_t),
            [&] { return plat::EncodeUtf16Le(text, plat::Bom::With); });
}
BENCHMARK(BM_EncodeUtf16Le);

// The check mark in the text has no place in code page 437, so unmappable input is timed too.
void BM_EncodeCp437(benchmark::State& state) {
    const std::wstring text = MixedText();
    Measure(state, text.size() * sizeof(wchar_t),
            [&] { return plat::Encode(plat::Codec::Cp437, text); });
}
BENCHMARK(BM_EncodeCp437);

void BM_Sprintf(benchmark::State& state) {
    const std::wstring name = L"Transformer T1";
    for (auto _ : state) {
        benchmark::DoNotOptimize(plat::Sprintf(L"%lu | %s | %5.2f kV\n", 42u, name, 12.5));
    }
}
BENCHMARK(BM_Sprintf);

}  // namespace
