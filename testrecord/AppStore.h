#pragma once

#include <string_view>
#include <type_traits>
#include <utility>

#include "foundation/DataGlobal.h"
#include "instrument/AppIds.h"
#include "testrecord/StoreIo.h"

class CMeasStatus;

// The result store of an application, by its id. Each store's header binds its application's
// id to it, so that the store table, the test stores, the held test and the live test take
// their members from the ids instead of listing the nine applications:
//
//   template <>
//   struct CAppStore<APP_X> {
//       using Store = CMeasDataX;
//       static constexpr std::wstring_view name = L"...";  // the store table's name of it
//       static constexpr std::string_view global = "theMeasDataX";  // its live global's name
//   };
template <int app>
struct CAppStore;

template <int app>
using AppStoreOf = typename CAppStore<app>::Store;

// The application ids 0..8, for expanding one member per application.
using AppIdSequence = std::make_integer_sequence<int, APP_COUNT>;

// The live test's store of application `app`, which the store's header also names by the
// global the applications use (theMeasDataX is theLiveStore<APP_X>).
template <int app>
constinit inline CDataGlobal<AppStoreOf<app>> theLiveStore;

// Builds a store by `build`: given the context and the status for a store that formats with
// the definition and settings, the status alone for one that does not.
template <class Store, class Build>
decltype(auto) BuildStore(Build&& build, const CStoreContext& context, CMeasStatus* pStatus) {
    if constexpr (std::is_constructible_v<Store, const CStoreContext&, CMeasStatus*>) {
        return std::forward<Build>(build)(context, pStatus);
    } else {
        return std::forward<Build>(build)(pStatus);
    }
}

// One store of a held test: it formats with the held test's context and reports to no status.
template <int app>
struct CHeldStore {
    explicit CHeldStore(const CStoreContext& context)
        : store(BuildStore<AppStoreOf<app>>(
              [](const auto&... args) { return AppStoreOf<app>(args...); }, context, nullptr)) {}

    AppStoreOf<app> store;
};

// The stores of a held test, one per application, built in the order of the ids.
template <class Ids = AppIdSequence>
class CHeldStores;

template <int... apps>
class CHeldStores<std::integer_sequence<int, apps...>> : private CHeldStore<apps>... {
public:
    explicit CHeldStores(const CStoreContext& context) : CHeldStore<apps>(context)... {}

    template <int app>
    [[nodiscard]] AppStoreOf<app>& Get() {
        return static_cast<CHeldStore<app>&>(*this).store;
    }
};
