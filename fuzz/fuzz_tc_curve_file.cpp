#include <cstdint>
#include <string_view>

#include "foundation/MyBinFile.h"
#include "fuzz/FuzzRoot.h"
#include "testrecord/MeasDataTC.h"

// Input: a tap-changer curve file. It reads only when it is a file of version 1 that holds all
// three curves, and a failed read leaves the curves as they were.

namespace {

using fuzz::FuzzRoot;
using fuzz::Require;

constexpr size_t kCurveFileSize = 2 + 8 * TC_PHASES * TC_POINTS;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const FuzzRoot root("fuzz-tc-curve-file");
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    root.Put("card/in_0.mat", bytes);

    static std::array<TcCurve, TC_PHASES> curves;
    curves = {};
    CMyBinFile file;
    Require(file.OpenRead(L"\\SDCard\\in_0.mat", nullptr));
    const bool read = CMeasDataTC::ReadCurveFile(file, curves);
    const bool valid = size >= kCurveFileSize && data[0] == 1 && data[1] == 0;
    Require(read == valid);
    if (!read) {
        Require(curves[0][0].voltage == NO_VALUE_FLOAT &&
                curves[2][TC_POINTS - 1].current == NO_VALUE_FLOAT);
    }
    return 0;
}
