#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/MyBinFile.h"
#include "fuzz/FuzzRoot.h"
#include "testdata/MeasDataDem.h"

// Input: the demagnetisation store's block as a test file holds it. A refused block must leave
// the store as it was; an accepted one must write a block that reads back to the same bytes.

namespace {

using fuzz::FuzzRoot;
using fuzz::Require;

std::string Written(const FuzzRoot& root, const CMeasDataDem& store) {
    CMyBinFile file;
    Require(file.OpenWrite(L"\\SDCard\\out.dat", nullptr));
    Require(store.Store(file));
    file.Close();
    return root.Get("card/out.dat");
}

bool ReadFrom(const FuzzRoot& root, std::string_view bytes, CMeasDataDem& store) {
    root.Put("card/in.dat", bytes);
    CMyBinFile file;
    Require(file.OpenRead(L"\\SDCard\\in.dat", nullptr));
    return store.Load(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const FuzzRoot root("fuzz-dem-store");
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    // A store that holds one record beforehand, so that a partial load would show.
    CMeasDataDem store{nullptr};
    const std::string before = std::string("\x01\x00\x01\x00\x00\x00", 6) + std::string(8, '\x07') +
                               std::string(16, '\x01');
    Require(ReadFrom(root, before, store));
    const std::string beforeBytes = Written(root, store);

    if (!ReadFrom(root, input, store)) {
        Require(Written(root, store) == beforeBytes);
        return 0;
    }
    Require(store.GetCount() <= DEM_CAPACITY);
    const std::string once = Written(root, store);
    CMeasDataDem again{nullptr};
    Require(ReadFrom(root, once, again));
    Require(Written(root, again) == once);
    return 0;
}
