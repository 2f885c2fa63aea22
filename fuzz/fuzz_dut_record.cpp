#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/MyBinFile.h"
#include "fuzz/FuzzRoot.h"
#include "testrecord/DutData.h"

// Input: a device-under-test record as a test file holds it. A refused record must leave the
// definition as it was; an accepted one must write a record that reads back unchanged.
// The texts of the accepted definition are built as well, since a record may carry any code,
// clock or tap type.

namespace {

using fuzz::FuzzRoot;
using fuzz::Require;

std::string Written(const FuzzRoot& root, const CDutData& dut) {
    CMyBinFile file;
    Require(file.OpenWrite(L"\\SDCard\\out.dat", nullptr));
    Require(dut.Write(file, false));
    file.Close();
    return root.Get("card/out.dat");
}

bool SameFloat(float a, float b) {
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

// Every field, floats by their bits; compared in memory, since each file written is synced.
bool Same(const CDutData& a, const CDutData& b) {
    bool same = a.m_strType == b.m_strType && a.m_strSerialNumber == b.m_strSerialNumber &&
                a.m_strOltcSerialNumber == b.m_strOltcSerialNumber &&
                a.m_strOltcDriverNumber == b.m_strOltcDriverNumber &&
                a.m_strNotes == b.m_strNotes && a.m_bVoltagesAvailable == b.m_bVoltagesAvailable &&
                a.m_bModified == b.m_bModified && a.m_bLocked == b.m_bLocked &&
                a.m_nConnection == b.m_nConnection && a.m_nVectorGroup == b.m_nVectorGroup &&
                a.m_bArbitraryPhase == b.m_bArbitraryPhase &&
                a.m_strWindingName == b.m_strWindingName && a.m_strTerminal == b.m_strTerminal &&
                a.m_wWireMaterial == b.m_wWireMaterial && a.m_bTapChanger == b.m_bTapChanger;
    for (size_t w = 0; w < DUT_WINDING_COUNT; ++w) {
        same = same && SameFloat(a.m_fNominalVoltage[w], b.m_fNominalVoltage[w]) &&
               SameFloat(a.m_fRatedPower[w], b.m_fRatedPower[w]);
        for (size_t t = 0; t < DUT_TAP_COUNT; ++t) {
            const CDutTap& x = a.m_aTaps[w][t];
            const CDutTap& y = b.m_aTaps[w][t];
            same = same && x.m_strName == y.m_strName && x.m_nType == y.m_nType &&
                   SameFloat(x.m_fVoltage, y.m_fVoltage);
        }
    }
    return same;
}

// A definition unlike the defaults, so that a partial read would show.
CDutData Marked() {
    CDutData dut;
    dut.SetSerialNumber(L"before");
    dut.SetConnection(2, 5);
    dut.SetTapChanger(2, true);
    dut.SetTap(2, 0, CDutTap{L"1", 1, 1.0f});
    dut.m_bLocked = 1;
    return dut;
}

bool ReadFrom(const FuzzRoot& root, std::string_view bytes, CDutData& dut, bool summary) {
    root.Put("card/in.dat", bytes);
    CMyBinFile file;
    Require(file.OpenRead(L"\\SDCard\\in.dat", nullptr));
    return summary ? dut.ReadSummary(file) : dut.Read(file);
}

void UseTexts(const CDutData& dut) {
    std::vector<std::wstring> lines;
    dut.ExportCsv(lines);
    (void)dut.FormatVectorGroup();
    for (int w = 0; w < DUT_WINDING_COUNT; ++w) {
        (void)dut.FormatTapRange(w);
        (void)dut.FormatTapStepVoltage(w);
        (void)dut.HasContinuousTapNaming(w);
        (void)dut.GetVectorGroupTextId(w);
        for (int t = 0; t < dut.GetTapCount(w); ++t) {
            Require(dut.FindTapByLabel(w, dut.GetTapLabel(w, t)) <= t);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const FuzzRoot root("fuzz-dut-record");
    static const CDutData before = Marked();
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    for (const bool summary : {false, true}) {
        CDutData dut = before;
        if (!ReadFrom(root, input, dut, summary)) {
            Require(Same(dut, before));
            continue;
        }
        Require(dut.m_bLocked == 1);
        UseTexts(dut);
        if (summary) {
            continue;
        }
        // What was read writes a record that reads back to the same definition once the
        // writer's normalisation (flags 0 or 1, positions behind an empty name) has been applied.
        const std::string record = Written(root, dut);
        CDutData again = before;
        Require(ReadFrom(root, record, again, false));
        CDutData third = before;
        Require(ReadFrom(root, Written(root, again), third, false));
        Require(Same(again, third));
    }
    return 0;
}
