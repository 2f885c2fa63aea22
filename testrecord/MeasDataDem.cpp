/*
 * Keeps the finished demagnetisation runs and the live values of a running one, and carries the
 * runs to and from binary files, out of XML, and into CSV lines and printouts. A run is gathered
 * in steps: StampTime and SetPendingCycles leave the time and the cycle count in the store, and
 * AddRecord joins them with the settings' winding and phase. The live values take a separate path
 * from TakeLiveValues to the live formatters and GetRelativeFlux, and the code that writes files,
 * CSV and printouts does not touch them.
 */
#include "testrecord/MeasDataDem.h"

#include <cmath>

#include "foundation/DateTimeText.h"
#include "foundation/LangText.h"
#include "foundation/MyBinFile.h"
#include "foundation/NoValue.h"
#include "foundation/NumberText.h"
#include "foundation/SerialPrinter.h"
#include "foundation/TextUtil.h"
#include "foundation/UnitTexts.h"
#include "testrecord/DutData.h"
#include "testrecord/SetupData.h"

namespace {

// The order of these calls is the file layout. ReadRecord takes the fields back in the same order,
// so the two must change together.
void WriteRecord(CMyBinFile& file, const CDemRecord& r) {
    WriteTime(file, r.m_time);
    WriteInt(file, r.m_nWinding);
    WriteInt(file, r.m_nPhase);
    WriteInt(file, r.m_nCycles);
    WriteInt(file, r.m_nDuration);
}

void ReadRecord(CMyBinFile& file, CDemRecord& r) {
    r.m_time = ReadTime(file);
    r.m_nWinding = ReadInt(file);
    r.m_nPhase = ReadInt(file);
    r.m_nCycles = ReadInt(file);
    r.m_nDuration = ReadInt(file);
}

// The value of the side, none for a side the measurement system does not keep.
template <size_t N>
float SideValue(const std::array<float, N>& values, int side) {
    // The range is tested before the cast, because an unset winding of -1 would turn into a huge
    // index. Side 1 gives the second element, side 2 gives no value.
    return side >= 0 && side < static_cast<int>(N) && side < 2 ? values[static_cast<size_t>(side)]
                                                               : NO_VALUE_FLOAT;
}

}  // namespace

CMeasDataDem::CMeasDataDem(CMeasStatus* pStatus) : m_records(DEM_APP, pStatus) {
    // The array starts out as zeros, which would read as measured values, so it is filled with the
    // no-value mark first.
    ClearLiveValues();
    Reset();
}

void CMeasDataDem::Reset() {
    m_records.Reset();
}

bool CMeasDataDem::Store(CMyBinFile& file) const {
    return StoreBlock(file, [this](CMyBinFile& f) { return StoreBody(f); });
}

bool CMeasDataDem::StoreBody(CMyBinFile& file) const {
    return RunGuarded([&] { m_records.WriteRecords(file, WriteRecord); });
}

bool CMeasDataDem::Load(CMyBinFile& file) {
    return LoadBlock(file, [this](CMyBinFile& f) { return LoadBody(f); });
}

bool CMeasDataDem::LoadBody(CMyBinFile& file) {
    // ReadRecords has to finish before TakeRecords is called, so an exception while reading leaves
    // the held records untouched.
    return RunGuarded([&] { m_records.TakeRecords(m_records.ReadRecords(file, ReadRecord)); });
}

void CMeasDataDem::ReadXml(XmlNode measurement) {
    // The old records go first, so they are lost even when the element holds no runs.
    Reset();
    bool keyed = false;
    ReadXmlRecords(measurement, L"Demagnetisation", DEM_CAPACITY, [&](XmlNode node, int slot) {
        CDemRecord& r = m_records.GetRecord(slot);
        r.m_time = XmlFieldTime(node, 0);
        r.m_nWinding = XmlFieldInt(node, 1);
        r.m_nPhase = XmlFieldInt(node, 2);
        r.m_nCycles = XmlFieldInt(node, 3);
        r.m_nDuration = XmlFieldInt(node, 4);
        // A slot whose winding stays at -1 does not count as data, and without one winding of 0 or
        // above the data-present flag is not raised.
        keyed = keyed || r.m_nWinding >= 0;
    });
    if (keyed) {
        m_records.SetDataPresent(true);
    }
}

void CMeasDataDem::ExportCsv(std::vector<std::wstring>& lines, const CStoreContext& context) const {
    AddBannerLine(lines, 6046, 0);
    const int n = GetCount();
    if (n > 0) {
        AddExportHeading(lines, {6044, 6047, 6048, 6049});
    }
    for (int i = 0; i < n; ++i) {
        const CDemRecord& r = GetRecord(i);
        AddTabLine(lines, {FormatDateTime(r.m_time), FormatRecordTerminals(context.dut, r, false),
                           IntToText(r.m_nCycles), FormatRecordDuration(r)});
    }
    AddEmptyLine(lines);
}

void CMeasDataDem::Print(CSerialPrinter& printer, bool all, const CStoreContext& context) const {
    PrintStoreTitle(printer, L"DEMAGNETISATION", {12});
    // The range is half open: the record at range.end is not printed.
    const PrintRange range = SelectPrintRange(GetCount(), all);
    for (int i = range.first; i < range.end; ++i) {
        const CDemRecord& r = GetRecord(i);
        printer.PrintLine(FormatDateTime(r.m_time));
        PrintLabelled(printer, L"Injection:", FormatRecordTerminals(context.dut, r, true));
        PrintLabelled(printer, L"Cycles:", IntToText(r.m_nCycles));
        PrintLabelled(printer, L"Duration:", FormatRecordDuration(r));
        printer.FeedDots(8);
    }
    PrintStoreEnd(printer);
}

int CMeasDataDem::FindRecord(int winding, int phase, bool last) const {
    // One pair can occur several times, as runs are appended. With runs (0,1), (1,1), (0,1) a
    // search for winding 0, phase 1 gives index 0 for the first and 2 for the last.
    const auto match = [&](const CDemRecord& r) {
        return r.m_nWinding == winding && r.m_nPhase == phase;
    };
    return last ? m_records.FindLast(match) : m_records.FindFirst(match);
}

void CMeasDataDem::StampTime() {
    m_timePending = CurrentTimeValue();
}

bool CMeasDataDem::AddRecord(const CSetupData& setup, int duration, int& index) {
    // The count is taken before the run is added. It is written even when the store turns out
    // full, so the index means something only after a true result.
    index = GetCount();
    const std::optional<int> slot = m_records.SlotForNew();
    if (!slot) {
        return false;
    }
    CDemRecord& r = m_records.GetRecord(*slot);
    // A time of 0 marks a slot as unused, so StampTime must have run before. The stamp is not used
    // up: a second run without a new stamp gets the same time.
    r.m_time = m_timePending;
    r.m_nWinding = setup.GetDemagWinding();
    r.m_nPhase = setup.GetDemagPhase();
    r.m_nCycles = m_nPendingCycles;
    r.m_nDuration = duration;
    m_records.SetDataPresent(true);
    return true;
}

void CMeasDataDem::TakeLiveValues(const DemLiveValues& live, const CSetupData& setup, bool takeR,
                                  bool takeFlux, bool takeRefFlux) {
    // The winding picks the side for resistance and current; the fluxes have no side. A value that
    // is not asked for keeps what it held.
    const int w = setup.GetDemagWinding();
    if (takeR) {
        m_afLive[LIVE_R] = SideValue(live.Resistance, w);
    }
    if (takeFlux) {
        m_afLive[LIVE_FLUX] = live.Flux;
    }
    if (takeRefFlux) {
        m_afLive[LIVE_REF_FLUX] = live.RefFlux;
    }
    m_afLive[LIVE_I] = SideValue(live.Current, w);
}

void CMeasDataDem::ClearLiveValues() {
    m_afLive.fill(NO_VALUE_FLOAT);
}

float CMeasDataDem::GetRelativeFlux() const {
    const float flux = m_afLive[LIVE_FLUX];
    const float reference = m_afLive[LIVE_REF_FLUX];
    // This test comes first, so a zero reference gives 1.0 even when the residual flux has no
    // value. It also keeps the division below from dividing by zero.
    if (reference == 0.0f) {
        return 1.0f;
    }
    if (!IsDefinedFloat(flux) || !IsDefinedFloat(reference)) {
        return NO_VALUE_FLOAT;
    }
    const float relative = flux / reference;
    // A tiny reference can push the quotient out of float range: 1e30 over 1e-30 becomes infinite
    // and is reported as no value.
    return std::isfinite(relative) ? relative : NO_VALUE_FLOAT;
}

std::wstring CMeasDataDem::FormatLiveResistance() const {
    return ValueUnitFloatText(m_afLive[LIVE_R], 5, prefixmode::kAuto, kUnitOhm);
}

std::wstring CMeasDataDem::FormatLiveCurrent() const {
    return ValueUnitFloatText(m_afLive[LIVE_I], 3, prefixmode::kAuto, kUnitAmpere);
}

std::wstring CMeasDataDem::FormatLiveFlux() const {
    return ValueUnitFloatText(m_afLive[LIVE_FLUX], 0x303, prefixmode::kNone, kUnitWeber);
}

std::wstring CMeasDataDem::FormatRecordTerminals(const CDutData& dut, const CDemRecord& record,
                                                 bool compact) {
    return dut.FormatTerminalPair(record.m_nWinding, record.m_nPhase, compact, false);
}

std::wstring CMeasDataDem::FormatRecordDuration(const CDemRecord& record) {
    return FormatSecondsAsTime(0, record.m_nDuration);
}
