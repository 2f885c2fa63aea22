#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzRoot.h"
#include "fuzz/StoreReadersFuzz.h"
#include "testrecord/MeasDataDem.h"

// Input: the demagnetisation store's block as a test file holds it, or an older XML test.

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzz::FuzzRoot root("fuzz-dem-store");
    // One record, so that a partial load would show.
    static const std::string before = std::string("\x01\x00\x01\x00\x00\x00", 6) +
                                      std::string(8, '\x07') + std::string(16, '\x01');
    fuzz::FuzzStoreReaders<CMeasDataDem>(
        root, std::string_view(reinterpret_cast<const char*>(data), size), before);
    return 0;
}
