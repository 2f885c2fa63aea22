/*
 * Gives differently typed result stores one uniform set of function pointers, selected by
 * application id at run time. The rows are built at compile time and hold no store: each function
 * receives the bundle of a test's stores and picks its own from it, so the same row serves the
 * live test and a held one. A caller takes a bundle from LiveTestStores or TestStoresOf, a row
 * from the table, and passes the first to the second.
 */
#include "testrecord/StoreTable.h"

#include <array>
#include <utility>

#include "testrecord/LiveTest.h"
#include "testrecord/TestData.h"

namespace {

// The row functions of application `app`'s store, over the store's own operations.
template <int app>
struct Row {
    // The bundle is const but the stores it points to are not, which is why Reset and Load can
    // change them through it.
    static auto& Of(const CTestStores& stores) { return stores.Get<app>(); }

    static int Count(const CTestStores& stores) { return Of(stores).GetCount(); }
    static void Reset(const CTestStores& stores) { Of(stores).Reset(); }
    static bool Save(const CTestStores& stores, CMyBinFile& file) { return Of(stores).Store(file); }
    static bool Load(const CTestStores& stores, CMyBinFile& file) { return Of(stores).Load(file); }
    static void Export(const CTestStores& stores, std::vector<std::wstring>& lines) {
        auto& store = Of(stores);
        if constexpr (requires { store.ExportCsv(lines, stores.context); }) {
            store.ExportCsv(lines, stores.context);
        } else {
            store.ExportCsv(lines);
        }
    }
    static void Print(const CTestStores& stores, CSerialPrinter& printer, bool all,
                      const CMeasStatus& taps) {
        auto& store = Of(stores);
        // The fullest parameter list is tried first, since a store that also accepts a shorter
        // call would otherwise lose its context or taps. Branches not taken are never
        // instantiated, so each store needs just one of these forms.
        if constexpr (requires { store.Print(printer, all, stores.context, taps); }) {
            store.Print(printer, all, stores.context, taps);
        } else if constexpr (requires { store.Print(printer, all, stores.context.setup, &taps); }) {
            store.Print(printer, all, stores.context.setup, &taps);
        } else if constexpr (requires { store.Print(printer, all, stores.context); }) {
            store.Print(printer, all, stores.context);
        } else if constexpr (requires { store.Print(printer, all); }) {
            store.Print(printer, all);
        } else {
            // The temperature rise has one test per file: there is no latest one to pick.
            store.Print(printer);
        }
    }
    static void ReadXml(const CTestStores& stores, XmlNode measurement) {
        auto& store = Of(stores);
        // The choice rests on this call compiling: a store whose ReadXml no longer accepts it
        // would build without an error and be emptied instead.
        if constexpr (requires { store.ReadXml(measurement); }) {
            store.ReadXml(measurement);
        } else {
            store.Reset();
        }
    }

    // The order must follow the members of CStoreRow. Save and Load have the same type, so
    // swapping them would still compile.
    static constexpr CStoreRow kRow{
        app, CAppStore<app>::name, Count, Reset, Save, Load, Export, Print, ReadXml};
};

// The position in the array is the application id, which FindStoreRow relies on. Too short a
// sequence would leave rows with null functions.
template <int... apps>
constexpr std::array<CStoreRow, APP_COUNT> Rows(std::integer_sequence<int, apps...>) {
    return {Row<apps>::kRow...};
}

constexpr std::array<CStoreRow, APP_COUNT> kRows = Rows(AppIdSequence{});

// The bundle only borrows the stores, so it must not outlive them.
template <int... apps>
CTestStores LiveStores(std::integer_sequence<int, apps...>) {
    return {{&*theLiveStore<apps>...}, LiveStoreContext()};
}

template <int... apps>
CTestStores HeldStores(CTestData& test, std::integer_sequence<int, apps...>) {
    return {{&test.GetMeasData<apps>()...}, test.GetContext()};
}

}  // namespace

CTestStores LiveTestStores() {
    return LiveStores(AppIdSequence{});
}

CTestStores TestStoresOf(CTestData& test) {
    return HeldStores(test, AppIdSequence{});
}

std::span<const CStoreRow, APP_COUNT> StoreTable() {
    return kRows;
}

const CStoreRow* FindStoreRow(int app) {
    // The id is tested before the cast, which would turn -1 into a huge index.
    return IsAppId(app) ? &kRows[static_cast<size_t>(app)] : nullptr;
}
