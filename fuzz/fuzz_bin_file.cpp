#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "foundation/MyBinFile.h"
#include "fuzz/FuzzRoot.h"

// Input: one byte n, then n % 16 bytes naming the reads to do in turn (byte % 6: byte, word,
// dword, double, string, end test), then the file. Every read is checked against a plain model
// of the format: the value, the bytes consumed, and 101 with nothing consumed at the end.

namespace {

using fuzz::FuzzRoot;
using fuzz::Require;

uint64_t LittleEndian(std::string_view bytes, size_t pos, size_t width) {
    uint64_t value = 0;
    for (size_t i = 0; i < width; ++i) {
        value |= uint64_t{static_cast<uint8_t>(bytes[pos + i])} << (8 * i);
    }
    return value;
}

template <class Read>
void CheckFixed(std::string_view content, size_t& pos, size_t width, Read read) {
    try {
        const uint64_t value = read();
        Require(content.size() - pos >= width);
        Require(value == LittleEndian(content, pos, width));
        pos += width;
    } catch (int error) {
        Require(error == BINFILE_ERR_END_OF_DATA);
        Require(content.size() - pos < width);
    }
}

// The text a run of code units stands for: surrogate pairs as their character, every other unit
// as itself, so that a lone surrogate is kept and written back unchanged.
std::wstring ModelText(std::u16string_view units) {
    std::wstring text;
    for (size_t i = 0; i < units.size(); ++i) {
        const uint32_t unit = units[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            text.push_back(
                static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00)));
            ++i;
        } else {
            text.push_back(static_cast<wchar_t>(unit));
        }
    }
    return text;
}

void CheckString(CMyBinFile& file, std::string_view content, size_t& pos) {
    std::u16string units;
    size_t end = pos;
    while (content.size() - end >= 2 && LittleEndian(content, end, 2) != BINFILE_STRING_END) {
        units.push_back(static_cast<char16_t>(LittleEndian(content, end, 2)));
        end += 2;
    }
    const bool terminated = content.size() - end >= 2;
    std::wstring text = L"stale";
    try {
        file.ReadString(text);
        Require(terminated);
        pos = end + 2;
    } catch (int error) {
        Require(error == BINFILE_ERR_END_OF_DATA);
        Require(!terminated);
        pos = end;
    }
    Require(text == ModelText(units));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const FuzzRoot root("fuzz-bin-file");
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (input.empty()) {
        return 0;
    }
    const size_t count = std::min<size_t>(static_cast<uint8_t>(input[0]) % 16, input.size() - 1);
    const std::string_view schedule = input.substr(1, count);
    const std::string_view content = input.substr(1 + count);
    root.Put("card/in.dat", content);

    CMyBinFile file;
    int cause = -1;
    Require(file.OpenRead(L"\\SDCard\\in.dat", &cause));
    Require(cause == BINFILE_CAUSE_NONE);

    // Every read consumes at least one byte or fails, so this many steps reach the end.
    const size_t steps = content.size() + 16;
    size_t pos = 0;
    for (size_t step = 0; step < steps; ++step) {
        const int op = schedule.empty() ? static_cast<int>(step % 6)
                                        : static_cast<uint8_t>(schedule[step % count]) % 6;
        switch (op) {
            case 0:
                CheckFixed(content, pos, 1, [&] { return file.ReadByte(); });
                break;
            case 1:
                CheckFixed(content, pos, 2, [&] { return file.ReadWord(); });
                break;
            case 2:
                CheckFixed(content, pos, 4, [&] { return file.ReadDword(); });
                break;
            case 3:
                CheckFixed(content, pos, 8, [&] { return file.ReadDouble(); });
                break;
            case 4:
                CheckString(file, content, pos);
                break;
            default:
                Require(file.IsEof() == (pos == content.size()));
                break;
        }
    }
    file.Close();
    return 0;
}
