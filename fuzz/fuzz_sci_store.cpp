#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/StoreBlockFuzz.h"
#include "testrecord/MeasDataSCI.h"

// Input: the short-circuit impedance store's block as a test file holds it.

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzz::StoreBlockFuzz<CMeasDataSCI> fuzzer("fuzz-sci-store");
    fuzzer.Run(std::string_view(reinterpret_cast<const char*>(data), size), SCI_RECORD_COUNT);
    return 0;
}
