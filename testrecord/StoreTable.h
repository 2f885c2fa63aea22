#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "instrument/MeasStatus.h"
#include "testrecord/StoreIo.h"

class CMeasDataDem;
class CMeasDataHR;
class CMeasDataMB;
class CMeasDataRes;
class CMeasDataRis;
class CMeasDataSCI;
class CMeasDataTC;
class CMeasDataTR;
class CMeasDataVGD;
class CMyBinFile;
class CSerialPrinter;
class CTestData;

// The nine result stores of one test, the live test's or one held beside it (never null), and
// the definition and settings they format with.
struct CTestStores {
    CMeasDataRes* res;
    CMeasDataRis* ris;
    CMeasDataHR* hr;
    CMeasDataDem* dem;
    CMeasDataVGD* vgd;
    CMeasDataTR* tr;
    CMeasDataMB* mb;
    CMeasDataTC* tc;
    CMeasDataSCI* sci;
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
};

// The rows in application order: 0 winding resistance, 1 temperature rise, 2 heat run,
// 3 demagnetisation, 4 vector group detection, 5 turns ratio, 6 magnetic balance, 7 tap
// changer, 8 short-circuit impedance.
[[nodiscard]] std::span<const CStoreRow, APP_COUNT> StoreTable();
// The row of an application id; null for an id outside 0..8.
[[nodiscard]] const CStoreRow* FindStoreRow(int app);
