#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/StoreBlockFuzz.h"
#include "testrecord/MeasDataMB.h"

// Input: the magnetic-balance store's block as a test file holds it.

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzz::StoreBlockFuzz<CMeasDataMB> fuzzer("fuzz-mb-store");
    fuzzer.Run(std::string_view(reinterpret_cast<const char*>(data), size), MB_RECORD_COUNT);
    return 0;
}
