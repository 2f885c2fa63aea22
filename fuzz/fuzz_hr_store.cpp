#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzRoot.h"
#include "fuzz/StoreReadersFuzz.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/MeasDataHR.h"

// Input: the heat-run store's block as a test file holds it, or an older XML test.

namespace {

// One series "R" with one sample.
std::string Before() {
    std::string b("\x01\x00\x01\x00\x00\x00", 6);
    b.append(8, '\x07');
    b.append(12, '\xFF');
    b.append("R\x00\x00\xE0\x0A\x00", 6);
    for (int s = 0; s < 30; ++s) {
        b.append("\x00\x00\xE0\x00\x00", 5);
    }
    b.append("\x01\x00\x00\x00", 4);
    b.append(8, '\0');
    b.append(11 * 4, '\x01');
    b.append("\x01\x00\x00\x00\x00\x00", 6);
    return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzz::FuzzRoot root("fuzz-hr-store");
    static const bool constructed = [] {
        ConstructDataGlobals();
        return true;
    }();
    (void)constructed;
    static const std::string before = Before();
    fuzz::FuzzStoreReaders<CMeasDataHR>(
        root, std::string_view(reinterpret_cast<const char*>(data), size), before);
    return 0;
}
