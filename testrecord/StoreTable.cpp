#include "testrecord/StoreTable.h"

#include <array>
#include <type_traits>

#include "testrecord/LiveTest.h"
#include "testrecord/TestData.h"

namespace {

// The row functions of the store that `member` names, over the stores' own operations.
template <auto member>
struct Row {
    static auto& Of(const CTestStores& stores) { return *(stores.*member); }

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
        using Store = std::remove_cvref_t<decltype(store)>;
        if constexpr (std::is_same_v<Store, CMeasDataRes>) {
            store.Print(printer, all, stores.context, taps);
        } else if constexpr (std::is_same_v<Store, CMeasDataHR>) {
            store.Print(printer, all, stores.context.setup, &taps);
        } else if constexpr (std::is_same_v<Store, CMeasDataDem>) {
            store.Print(printer, all, stores.context);
        } else if constexpr (std::is_same_v<Store, CMeasDataRis>) {
            // The temperature rise has one test per file: there is no latest one to pick.
            store.Print(printer);
        } else {
            store.Print(printer, all);
        }
    }
};

template <auto member>
constexpr CStoreRow MakeRow(int app, std::wstring_view name) {
    using R = Row<member>;
    return {app, name, R::Count, R::Reset, R::Save, R::Load, R::Export, R::Print};
}

constexpr std::array<CStoreRow, APP_COUNT> kRows{{
    MakeRow<&CTestStores::res>(0, L"winding resistance"),
    MakeRow<&CTestStores::ris>(1, L"temperature rise"),
    MakeRow<&CTestStores::hr>(2, L"heat run"),
    MakeRow<&CTestStores::dem>(3, L"demagnetisation"),
    MakeRow<&CTestStores::vgd>(4, L"vector group detection"),
    MakeRow<&CTestStores::tr>(5, L"turns ratio"),
    MakeRow<&CTestStores::mb>(6, L"magnetic balance"),
    MakeRow<&CTestStores::tc>(7, L"tap changer"),
    MakeRow<&CTestStores::sci>(8, L"short-circuit impedance"),
}};

}  // namespace

CTestStores LiveTestStores() {
    return {&*theMeasDataRes, &*theMeasDataRis,  &*theMeasDataHR, &*theMeasDataDem,
            &*theMeasDataVGD, &*theMeasDataTR,   &*theMeasDataMB, &*theMeasDataTC,
            &*theMeasDataSCI, LiveStoreContext()};
}

CTestStores TestStoresOf(CTestData& test) {
    return {&test.GetMeasDataRes(), &test.GetMeasDataRis(), &test.GetMeasDataHR(),
            &test.GetMeasDataDem(), &test.GetMeasDataVGD(), &test.GetMeasDataTR(),
            &test.GetMeasDataMB(),  &test.GetMeasDataTC(),  &test.GetMeasDataSCI(),
            test.GetContext()};
}

std::span<const CStoreRow, APP_COUNT> StoreTable() {
    return kRows;
}

const CStoreRow* FindStoreRow(int app) {
    return app >= 0 && app < APP_COUNT ? &kRows[static_cast<size_t>(app)] : nullptr;
}
