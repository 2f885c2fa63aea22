/*
 * Hands each input to the shared store-reader check together with one fixed, hand-built block. The
 * root, the data globals and that block are statics, so the first call sets them up in this order
 * and later calls reuse them.
 */
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzRoot.h"
#include "fuzz/StoreReadersFuzz.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/MeasDataRis.h"

// Input: the temperature-rise store's block as a test file holds it, or an older XML test.

namespace {

// Data set 0 used with one sample; the other five empty.
std::string Before() {
    // The explicit length keeps the embedded zero bytes; without it the string would end after the
    // first 01.
    std::string b("\x01\x00\x06\x00\x00\x00", 6);
    const auto dword = [&](uint32_t v) {
        // Low byte first on any host: 1000 (0x3E8) is stored as E8 03 00 00.
        for (int k = 0; k < 4; ++k) {
            b.push_back(static_cast<char>(v >> (8 * k)));
        }
    };
    for (uint32_t i = 0; i < 6; ++i) {
        dword(i);
        dword(i == 0 ? 1000 : 0);
        dword(0);
        b.append(2 + 12 + 8, '\0');
        for (int s = 0; s < 30; ++s) {
            b.append("\x01\x00\xE0\x02\x00", 5);
        }
        // Set 0 announces one sample, so one must follow; the others announce none and end here.
        dword(i == 0 ? 1 : 0);
        if (i == 0) {
            dword(0);
            dword(1);
            b.append(14 * 4, '\x01');
            b.append("\x01\x00\x01\x00\x00\x00", 6);
            dword(0x41A00000);
        }
    }
    return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzz::FuzzRoot root("fuzz-ris-store");
    static const bool constructed = [] {
        ConstructDataGlobals();
        return true;
    }();
    (void)constructed;
    static const std::string before = Before();
    fuzz::FuzzStoreReaders<CMeasDataRis>(
        root, std::string_view(reinterpret_cast<const char*>(data), size), before);
    return 0;
}
