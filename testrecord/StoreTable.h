#pragma once

#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "foundation/XmlRead.h"
#include "instrument/meas/MeasStatus.h"
#include "testrecord/AppStores.h"
#include "testrecord/StoreIo.h"

class CMyBinFile;
class CSerialPrinter;
class CTestData;

template <int... apps>
std::tuple<AppStoreOf<apps>*...> AppStorePointersFor(std::integer_sequence<int, apps...>);
// One store per application, by id.
using AppStorePointers = decltype(AppStorePointersFor(AppIdSequence{}));

// The nine result stores of one test, the live test's or one held beside it (never null), and
// the definition and settings they format with.
struct CTestStores {
    // The store of application `app`.
    template <int app>
    [[nodiscard]] AppStoreOf<app>& Get() const {
        return *std::get<app>(stores);
    }

    AppStorePointers stores;
    CStoreContext context;
};

// The live test's stores (the data globals, which must exist).
[[nodiscard]] CTestStores LiveTestStores();
// The stores of a held test.
[[nodiscard]] CTestStores TestStoresOf(CTestData& test);

// What the file manager and the remote control do with one application's results, so that
// they go through a row by application id instead of branching nine ways. The block is the
// store's part of a test file (its version word and body); the section's application id
// around it is the caller's. The printed report selects records by the taps of `taps`, the
// instrument's measurement status.
struct CStoreRow {
    int app;
    std::wstring_view name;
    int (*count)(const CTestStores& stores);
    void (*reset)(const CTestStores& stores);
    bool (*save)(const CTestStores& stores, CMyBinFile& file);
    bool (*load)(const CTestStores& stores, CMyBinFile& file);
    void (*exportCsv)(const CTestStores& stores, std::vector<std::wstring>& lines);
    void (*print)(const CTestStores& stores, CSerialPrinter& printer, bool all,
                  const CMeasStatus& taps);
    // Reads the store's results from an older XML test file; a store that file has no results
    // for is emptied.
    void (*readXml)(const CTestStores& stores, XmlNode measurement);
};

// The rows by application id.
[[nodiscard]] std::span<const CStoreRow, APP_COUNT> StoreTable();
// The row of an application id; null for an id outside 0..8.
[[nodiscard]] const CStoreRow* FindStoreRow(int app);
