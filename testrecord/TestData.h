#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "testrecord/AppStores.h"
#include "testrecord/DutData.h"
#include "testrecord/SetupData.h"
#include "testrecord/StoreIo.h"

// One whole test held beside the live one: its times, its definition, its settings and the
// results of all nine applications. Its stores format with this test's own definition and
// settings and have no measurement status, so nothing done to a held test changes which of
// the live test's editors are locked.
class CTestData {
public:
    CTestData();
    CTestData(const CTestData&) = delete;
    CTestData& operator=(const CTestData&) = delete;

    // Seconds since 1970-01-01 00:00 UTC; 0 = not set.
    int64_t m_tCreated = 0;
    int64_t m_tSaved = 0;

    [[nodiscard]] CDutData& GetDutData() { return m_pParts->dutData; }
    [[nodiscard]] const CDutData& GetDutData() const { return m_pParts->dutData; }
    [[nodiscard]] CSetupData& GetSetupData() { return m_pParts->setupData; }
    [[nodiscard]] const CSetupData& GetSetupData() const { return m_pParts->setupData; }
    // The definition and settings the held stores format with.
    [[nodiscard]] CStoreContext GetContext() const { return m_pParts->context; }

    // The store of application `app`.
    template <int app>
    [[nodiscard]] AppStoreOf<app>& GetMeasData() {
        return m_pParts->stores.Get<app>();
    }

    // Fills a fresh test by `read` and takes it in place of this one only when `read` gives
    // true: a test file that fails half-way leaves the held test as it was, not a mix of the
    // old and the new one.
    [[nodiscard]] bool Load(const std::function<bool(CTestData&)>& read);

private:
    // Built in declaration order and destroyed in reverse. The stores keep references to the
    // definition and settings beside them, so the parts stay at one place for their whole
    // life and a load exchanges them as a whole.
    struct CParts {
        CDutData dutData;
        CSetupData setupData;
        CStoreContext context{dutData, setupData};
        CHeldStores<> stores{context};
    };

    std::unique_ptr<CParts> m_pParts;
};
