/*
 * Drives one vector-group store through three readers in turn: the block, live values with an
 * evaluation, and the XML document. The store starts with one record, which gives a refused block
 * a count to be checked against. Each later stage works on what the earlier ones left in the
 * store.
 */
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/MyBinFile.h"
#include "foundation/XmlRead.h"
#include "fuzz/FuzzRoot.h"
#include "fuzz/StoreReadersFuzz.h"
#include "testrecord/DutData.h"
#include "testrecord/MeasDataVGD.h"
#include "testrecord/SetupData.h"

// Input: a vector-group block of a test file (FuzzBlock), whose records' texts must all be
// computable; the same bytes as an older XML test, and as phase shifts to the clock number.

namespace {

using fuzz::FuzzRoot;
using fuzz::Require;

void UseEverything(const CMeasDataVGD& store) {
    std::vector<std::wstring> lines;
    store.ExportCsv(lines);
    for (int i = 0; i < store.GetCount(); ++i) {
        (void)store.CountRecordCandidates(i);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const FuzzRoot root("fuzz-vgd-store");
    // Both are static, so the lambda below can use them without a capture.
    static const CDutData dut;
    static CSetupData setup;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    CMeasDataVGD store{CStoreContext{dut, setup}};
    store.StampTime();
    Require(store.AddRecord(nullptr));
    if (fuzz::FuzzBlock(root, bytes, store, [] {
            return CMeasDataVGD{CStoreContext{dut, setup}};
        })) {
        UseEverything(store);
    } else {
        Require(store.GetCount() == 1);
    }

    // Four floats of 4 bytes take 16 bytes. They are copied because the input need not be aligned,
    // and any bit pattern gets in, NaN and infinities included.
    if (size >= 16) {
        std::array<float, 4> values;
        std::memcpy(values.data(), data, sizeof values);
        setup.SetPhaseAngleThreshold(values[3]);
        store.TakeLiveValues({{values[0], values[1], values[2]}, true, false, 1.0f, 55.0f});
        const int clock = store.Evaluate();
        Require(clock >= 0 && clock <= VGD_CLOCK_ARBITRARY);
    }

    if (XmlInit()) {
        if (g_pXmlDoc->LoadBytes(bytes)) {
            store.ReadXml(g_pXmlDoc->GetDocumentElement());
            Require(store.GetCount() <= VGD_RECORDS);
            UseEverything(store);
        }
        // Pairs with the successful XmlInit, also when the document was refused.
        XmlUninit();
    }
    return 0;
}
