#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzRoot.h"
#include "fuzz/StoreReadersFuzz.h"
#include "testrecord/MeasDataRes.h"

// Input: the winding resistance store's block as a test file holds it, or an older XML test.

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzz::FuzzRoot root("fuzz-res-store");
    // Version 1, one record: time, keys, "R" (52 00 00 E0), four floats, an empty probe block;
    // a partial load would show.
    static const std::string before = std::string("\x01\x00\x01\x00\x00\x00", 6) +
                                      std::string(8, '\x07') + std::string(12, '\x01') +
                                      std::string("R\x00\x00\xE0", 4) + std::string(16, '\x02') +
                                      std::string("\x01\x00\x00\x00\x00\x00", 6);
    fuzz::FuzzStoreReaders<CMeasDataRes>(
        root, std::string_view(reinterpret_cast<const char*>(data), size), before);
    return 0;
}
