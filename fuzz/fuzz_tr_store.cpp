#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/StoreBlockFuzz.h"
#include "testrecord/MeasDataTR.h"

// Input: the turns-ratio store's block as a test file holds it.

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzz::StoreBlockFuzz<CMeasDataTR> fuzzer("fuzz-tr-store");
    fuzzer.Run(std::string_view(reinterpret_cast<const char*>(data), size), TR_RECORD_COUNT);
    return 0;
}
