#pragma once

#include <string>
#include <string_view>

#include "testrecord/DutData.h"
#include "testrecord/SetupData.h"
#include "testrecord/StoreTable.h"
#include "testrecord/TestData.h"

// A test as large as a test can get: every slot of every result store used (with every sample
// of the series and data sets), and texts outside Latin-1 wherever a record has a text.
namespace full_test {

inline constexpr std::wstring_view kWideText = L"\u00B5\u03A9 \u53D8\u538B\u5668 \u00E9";

// Every slot used, each with a time of its own, its texts wide and its samples taken.
template <class Store>
void FillSlots(Store& store, int capacity) {
    for (int i = 0; i < capacity; ++i) {
        auto& r = store.GetRecord(i);
        if constexpr (requires { r.m_time; }) {
            r.m_time = i + 1;
        } else if constexpr (requires { r.nTime; }) {
            r.nTime = i + 1;
        } else if constexpr (requires { r.nStartTime; }) {
            r.nStartTime = i + 1;
        } else {
            r.Time = i + 1;
        }
        if constexpr (requires { r.Description; }) {
            r.Description = kWideText;
        }
        if constexpr (requires { r.m_strDescription; }) {
            r.m_strDescription = kWideText;
        }
        if constexpr (requires { r.strName; }) {
            r.strName = kWideText;
        }
        if constexpr (requires { r.aSamples; }) {
            for (size_t k = 0; k < r.aSamples.size(); ++k) {
                r.aSamples[k].nElapsed = static_cast<int32_t>(k);
                r.aSamples[k].nNumber = static_cast<int32_t>(k + 1);
            }
        }
    }
}

// The tap-changer and vector-group stores take records only through a finished measurement.
inline void Fill(CMeasDataTC& store, int capacity) {
    for (int i = 0; i < capacity; ++i) {
        store.StartPending(0, i, i + 1, 0, kWideText, L"b", L"c", 1.0f);
        store.StampTime();
        (void)store.Evaluate(nullptr, false);
    }
}
inline void Fill(CMeasDataVGD& store, int capacity) {
    for (int i = 0; i < capacity; ++i) {
        store.SetId(i);
        store.StampTime();
        int index = -1;
        (void)store.AddRecord(&index);
    }
}
template <class Store>
void Fill(Store& store, int capacity) {
    FillSlots(store, capacity);
}

inline void FillStores(const CTestStores& stores) {
    Fill(stores.Get<APP_RES>(), RES_CAPACITY);
    Fill(stores.Get<APP_RIS>(), RIS_DATA_SETS);
    Fill(stores.Get<APP_HR>(), HR_SERIES);
    Fill(stores.Get<APP_DEM>(), DEM_CAPACITY);
    Fill(stores.Get<APP_VGD>(), VGD_RECORDS);
    Fill(stores.Get<APP_TR>(), TR_RECORD_COUNT);
    Fill(stores.Get<APP_MB>(), MB_RECORD_COUNT);
    Fill(stores.Get<APP_TC>(), TC_CAPACITY);
    Fill(stores.Get<APP_SCI>(), SCI_RECORD_COUNT);
}

// The definition's and the settings' texts wide too.
inline void FillTexts(CDutData& dut, CSetupData& setup) {
    dut.SetSerialNumber(std::wstring(L"SN ") + std::wstring(kWideText));
    dut.SetType(std::wstring(L"Type ") + std::wstring(kWideText));
    dut.SetNotes(std::wstring(kWideText) + L"\r\n" + std::wstring(kWideText));
    dut.SetOltcSerialNumber(kWideText);
    for (int slot = 0; slot < 8; ++slot) {
        setup.GetSensor(1, slot).Description = kWideText;
    }
}

}  // namespace full_test
