/*
 * Measures looking up texts by id with LoadLangString and loading a language file from memory. The
 * helpers make a built-in table and an encoded file over the same range of ids; each benchmark
 * installs the table through a scope object, and the two lookup benchmarks also install a language
 * table, empty in one and loaded in the other. LoadLangString takes only an id, so these scopes
 * must outlive the lookups.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "foundation/LangTable.h"
#include "foundation/LangText.h"
#include "platform/base/TextCodec.h"

namespace {

// A built-in table and a language file of the size the program has: about 2000 texts.
constexpr unsigned kFirstId = 3000;
constexpr unsigned kTexts = 2000;

std::vector<std::wstring> MakeTexts(const wchar_t* prefix) {
    std::vector<std::wstring> texts;
    for (unsigned i = 0; i < kTexts; ++i) {
        texts.push_back(prefix + std::to_wstring(i) + L": %s");
    }
    return texts;
}

// Ids run from 3000 to 4999 in step with the index into `texts`, which must hold at least kTexts
// entries.
std::vector<StringTableEntry> MakeTable(const std::vector<std::wstring>& texts) {
    std::vector<StringTableEntry> table;
    for (unsigned i = 0; i < kTexts; ++i) {
        table.push_back({kFirstId + i, texts[i]});
    }
    return table;
}

std::string MakeLanguageFile() {
    std::wstring lines = L"Name=Deutsch\r\nVersion=0.1\r\nConverted=16/11/2018\r\n\r\n";
    // Every other id translated, so lookups hit the file and fall through to the table alike.
    for (unsigned i = 0; i < kTexts; i += 2) {
        // For i = 2 the line is "3002=Text 2: %s"; odd ids such as 3001 get none.
        lines += std::to_wstring(kFirstId + i) + L"=Text " + std::to_wstring(i) + L": %s\r\n";
    }
    return plat::EncodeUtf16Le(lines, plat::Bom::With);
}

// One iteration looks up all 2000 ids once, and items are counted per lookup. The caller installs
// the tables beforehand.
void LookUpAll(benchmark::State& state) {
    for (auto _ : state) {
        for (unsigned id = kFirstId; id < kFirstId + kTexts; ++id) {
            benchmark::DoNotOptimize(LoadLangString(id));
        }
    }
    state.SetItemsProcessed(state.iterations() * kTexts);
}

void BM_LoadLangStringBuiltIn(benchmark::State& state) {
    const std::vector<std::wstring> texts = MakeTexts(L"Text ");
    const std::vector<StringTableEntry> table = MakeTable(texts);
    const BuiltInStringsScope strings(table);
    // Nothing is loaded into this table, so every text has to come from the built-in strings.
    CLangTable language;
    const LangTableScope scope(language);
    LookUpAll(state);
}
BENCHMARK(BM_LoadLangStringBuiltIn);

void BM_LoadLangStringWithLanguageFile(benchmark::State& state) {
    const std::vector<std::wstring> texts = MakeTexts(L"Text ");
    const std::vector<StringTableEntry> table = MakeTable(texts);
    const BuiltInStringsScope strings(table);
    CLangTable language;
    // A failed load ends the benchmark here; otherwise the loop would time lookups without the
    // translations.
    if (!language.LoadFromBytes(MakeLanguageFile())) {
        state.SkipWithError("language file not loaded");
        return;
    }
    const LangTableScope scope(language);
    LookUpAll(state);
}
BENCHMARK(BM_LoadLangStringWithLanguageFile);

void BM_LoadLanguageFile(benchmark::State& state) {
    const std::vector<std::wstring> texts = MakeTexts(L"Text ");
    const std::vector<StringTableEntry> table = MakeTable(texts);
    const BuiltInStringsScope strings(table);
    const std::string file = MakeLanguageFile();
    for (auto _ : state) {
        // A new table for each iteration keeps one load from building on the last; making and
        // destroying it is part of the measured time.
        CLangTable language;
        benchmark::DoNotOptimize(language.LoadFromBytes(file));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(file.size()));
}
BENCHMARK(BM_LoadLanguageFile);

}  // namespace
