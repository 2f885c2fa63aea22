// The external forms of the tap-changer store: its block in a test file, the curve files beside
// the test file, the curve export file, its section of the text export and of the report.
#include <bit>
#include <cwctype>
#include <utility>
#include <vector>

#include "foundation/LangText.h"
#include "foundation/MyBinFile.h"
#include "foundation/NumberText.h"
#include "foundation/SerialPrinter.h"
#include "foundation/TextUtil.h"
#include "platform/base/DataRoot.h"
#include "platform/base/Files.h"
#include "platform/base/Format.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/DutData.h"
#include "testrecord/MeasDataTC.h"
#include "testrecord/RecordTexts.h"
#include "testrecord/SetupData.h"

namespace {

// ReadCurveFile refuses a file whose first word differs from this, so a new curve layout needs a
// new number, or old files would be read with the wrong meaning.
constexpr uint16_t kCurveVersion = 1;
constexpr unsigned kTextCurveMissing = 3900;

// Voltage and current alternate, point by point. ReadCurveFile takes them apart by position, so
// the order here and the indices there must change together. ExportCurves uses the same layout.
void WriteCurves(CMyBinFile& file, const TcCurve& curve) {
    for (const CTCPoint& point : curve) {
        WriteFloat(file, point.voltage);
        WriteFloat(file, point.current);
    }
}

// The block holds bare values without tags, so the order of these writes is the file format and
// ReadRecord has to mirror it exactly. The curve points are not in it: only the curveValid flag
// is, and the points go to the record's side file.
void WriteRecord(CMyBinFile& file, const CTCRecord& r) {
    WriteTime(file, r.time);
    WriteFloat(file, r.testCurrent);
    WriteInt(file, r.winding);
    WriteInt(file, r.fromTap);
    WriteInt(file, r.toTap);
    for (int p = 0; p < TC_PHASES; ++p) {
        file.WriteString(r.description[p]);
        WriteTime(file, r.phaseTime[p]);
        file.WriteByte(r.curveValid[p]);
        file.WriteByte(r.beforeValid[p]);
        file.WriteByte(r.afterValid[p]);
        // Eleven floats per phase. Their order has to match the pointer list in ReadRecord, since
        // nothing in the file tells one float from another.
        for (const float v :
             {r.rBefore[p], r.rAfter[p], r.uBefore[p], r.uAfter[p], r.iBefore[p], r.iAfter[p],
              r.tFall[p], r.tRise[p], r.delta[p], r.temperature[p], r.manualTemperature[p]}) {
            WriteFloat(file, v);
        }
        WriteProbes(file, r.sensor[p]);
    }
}

// Leaves r.curve alone; LoadBody fills it afterwards from the side file.
void ReadRecord(CMyBinFile& file, CTCRecord& r) {
    r.time = ReadTime(file);
    r.testCurrent = ReadFloat(file);
    r.winding = ReadInt(file);
    r.fromTap = ReadInt(file);
    r.toTap = ReadInt(file);
    for (int p = 0; p < TC_PHASES; ++p) {
        file.ReadString(r.description[p]);
        r.phaseTime[p] = ReadTime(file);
        r.curveValid[p] = file.ReadByte();
        r.beforeValid[p] = file.ReadByte();
        r.afterValid[p] = file.ReadByte();
        // Pointers instead of values, so that the loop writes into the record's own fields.
        for (float* v :
             {&r.rBefore[p], &r.rAfter[p], &r.uBefore[p], &r.uAfter[p], &r.iBefore[p], &r.iAfter[p],
              &r.tFall[p], &r.tRise[p], &r.delta[p], &r.temperature[p], &r.manualTemperature[p]}) {
            *v = ReadFloat(file);
        }
        ReadProbes(file, r.sensor[p]);
    }
}

bool EndsWithNoCase(std::wstring_view text, std::wstring_view end) {
    // Without this check the subtraction below would wrap around for a text shorter than the
    // ending.
    if (end.size() > text.size()) {
        return false;
    }
    // The tail has the length of the ending, so both can be compared index by index. For
    // "Run1.DAT" and ".dat" it starts at 8 - 4 = 4 and gives ".DAT", which matches.
    const std::wstring_view tail = text.substr(text.size() - end.size());
    for (size_t i = 0; i < end.size(); ++i) {
        if (std::towlower(tail[i]) != std::towlower(end[i])) {
            return false;
        }
    }
    return true;
}

// The name is resolved through the data root before the disk is asked. A name that does not
// resolve counts as missing, which makes StoreBody write the file again.
bool CurveFileExists(std::wstring_view name) {
    const auto host = plat::TheDataRoot().Resolve(name);
    return host && plat::Exists(*host);
}

// The number is the record's slot: stem "Run1" and slot 3 give "Run1_3.mat". LoadBody pairs files
// and records by this number alone, so a record that changes its slot needs its file written anew.
std::wstring CurveFileName(const std::wstring& stem, int i) {
    return stem + L"_" + std::to_wstring(i) + L".mat";
}

}  // namespace

// Without an error sink the failure stays silent here; the callers still return false.
void CMeasDataTC::ReportFileError(int cause, const std::wstring& name) const {
    if (m_error) {
        m_error(plat::Sprintf(LoadLangString(kTextSaveErrorCode), cause, name));
    }
}

bool CMeasDataTC::RemoveSuffix(std::wstring& name,
                               std::initializer_list<std::wstring_view> suffixes) {
    for (const std::wstring_view suffix : suffixes) {
        if (EndsWithNoCase(name, suffix)) {
            // The name is shortened in place and only one ending goes: "a.rec.dat" with both
            // endings listed becomes "a.rec". Without a match the name stays unchanged.
            name.resize(name.size() - suffix.size());
            return true;
        }
    }
    return false;
}

bool CMeasDataTC::WriteCurveFile(const std::wstring& name, const CTCRecord& r) const {
    CMyBinFile file;
    int cause = BINFILE_CAUSE_NONE;
    if (!file.OpenWrite(name, &cause)) {
        ReportFileError(cause, name);
        return false;
    }
    try {
        file.WriteWord(kCurveVersion);
        for (const TcCurve& curve : r.curve) {
            WriteCurves(file, curve);
        }
        // Closed inside the try, so that an exception from the close also counts as a failed
        // write.
        file.Close();
    } catch (...) {
        ReportFileError(BINFILE_CAUSE_HARD_IO, name);
        return false;
    }
    return true;
}

bool CMeasDataTC::Store(CMyBinFile& file) {
    return StoreBlock(file, [this](CMyBinFile& f) { return StoreBody(f); });
}

bool CMeasDataTC::StoreBody(CMyBinFile& file) {
    std::wstring stem = file.GetPath();
    const int n = GetCount();
    // Copied before the reset below, because the loop still needs to know which record has to be
    // written even though a file for its slot exists.
    const int marked = m_nCurrentRecord;
    m_nCurrentRecord = -1;
    // The automatic save writes curves only for the tap changer test itself.
    const bool autoSave = EndsWithNoCase(stem, L"Test.rec");
    bool curvesSaved = true;
    // When this condition fails, no curve file is touched and curvesSaved stays true, so the
    // result then depends on the records alone. The stem loses its ending only as the second half
    // of the condition.
    if ((!autoSave || g_nActiveApp == TC_APP_ID) && RemoveSuffix(stem, {L".dat", L".rec"})) {
        if (stem != m_strCurveStem) {
            // Files beside another test name are not ours: every one is written anew.
            m_strCurveStem = stem;
            m_abCurveSaved.assign(TC_CAPACITY, 0);
        }
        for (int i = 0; i < n; ++i) {
            // A curve changes only when its record is measured or cleared, so a save writes
            // the record just measured and those whose file this store has not written (or
            // that someone has deleted since), not hundreds of unchanged files every time.
            const std::wstring name = CurveFileName(stem, i);
            if (i != marked && m_abCurveSaved[i] != 0 && CurveFileExists(name)) {
                continue;
            }
            // A failed write leaves the flag at 0, so the next save to this path tries that file
            // again. The loop goes on after a failure, and the remaining curves are still written.
            const bool saved = WriteCurveFile(name, m_frame.GetRecord(i));
            m_abCurveSaved[i] = saved ? 1 : 0;
            curvesSaved = curvesSaved && saved;
        }
    }
    // The records are written even when a curve file failed, so the test file itself is complete
    // before the failure is returned.
    if (!RunGuarded([&] { m_frame.WriteRecords(file, WriteRecord); })) {
        return false;
    }
    // A lost curve file fails the save, so that the test stays marked unsaved.
    return curvesSaved;
}

bool CMeasDataTC::Load(CMyBinFile& file) {
    return LoadBlock(file, [this](CMyBinFile& f) { return LoadBody(f); });
}

// The curves go into a local array first and are moved to the caller only when all three have been
// read; an exception on the way ends in false with the caller's curves as they were.
bool CMeasDataTC::ReadCurveFile(CMyBinFile& file, std::array<TcCurve, TC_PHASES>& curves) {
    try {
        if (file.ReadWord() != kCurveVersion) {
            return false;
        }
        std::array<TcCurve, TC_PHASES> read;
        // One buffer serves all three curves; each needs two 32-bit words per point.
        std::vector<uint32_t> raw(2 * TC_POINTS);
        for (TcCurve& curve : read) {
            file.ReadDwords(raw);
            curve.Reserve(TC_POINTS);
            for (size_t j = 0; j < TC_POINTS; ++j) {
                CTCPoint& point = curve[j];
                // The words are the raw bits of the floats, so they are reinterpreted and not
                // converted as numbers. Point 3, for example, comes from raw[6] (voltage) and
                // raw[7] (current).
                point.voltage = std::bit_cast<float>(raw[2 * j]);
                point.current = std::bit_cast<float>(raw[2 * j + 1]);
            }
        }
        curves = std::move(read);
        return true;
    } catch (...) {
        return false;
    }
}

bool CMeasDataTC::LoadBody(CMyBinFile& file) {
    // Read beside the store, so that a damaged block leaves the store as it was.
    CStoreFrame<CTCRecord, TC_CAPACITY>::Slots records;
    if (!RunGuarded([&] { records = m_frame.ReadRecords(file, ReadRecord); })) {
        return false;
    }
    std::wstring stem = file.GetPath();
    std::vector<uint8_t> curveSaved(TC_CAPACITY, 0);
    // The flag is tested first, so with CurveFiles::Skip the ending is not even cut and no side
    // file is opened. A path with neither ending is loaded without curves too.
    const bool withCurves =
        m_curveFiles == CurveFiles::Read && RemoveSuffix(stem, {L".dat", L".rec"});
    if (withCurves) {
        // Stops at the first unused slot, which relies on the used records lying together from
        // slot 0 on.
        for (size_t i = 0; i < records.Held() && records[i].IsUsed(); ++i) {
            const std::wstring name = CurveFileName(stem, static_cast<int>(i));
            CMyBinFile curveFile;
            // A file that cannot be opened is reported, but the load goes on. Its entry in
            // curveSaved stays 0, so a later save to the same path writes that file.
            if (curveFile.OpenRead(name, nullptr)) {
                // A damaged curve file leaves the points without value.
                curveSaved[i] = ReadCurveFile(curveFile, records[i].curve) ? 1 : 0;
                curveFile.Close();
            } else if (m_error) {
                // Never taken as a curve of zeros: the points stay without value.
                m_error(plat::Sprintf(LoadLangString(kTextCurveMissing), name));
            }
        }
    }
    // Up to here only local objects were filled. The reset has to come after the last step that
    // can fail and before the new records are taken over.
    Reset();
    m_frame.TakeRecords(std::move(records));
    // Stem and flags belong together: the flags say which files beside this very path are current,
    // and StoreBody drops them as soon as the stem differs.
    if (withCurves) {
        m_strCurveStem = stem;
        m_abCurveSaved = std::move(curveSaved);
    }
    return true;
}

bool CMeasDataTC::ExportCurves(std::wstring_view exportPath, const ProgressSink& progress) const {
    std::wstring name(exportPath);
    // A path with none of these endings gets no curve file, and that counts as success.
    if (!RemoveSuffix(name, {L".dat", L".rec", L".csv"})) {
        return true;
    }
    // "Run1.csv" leads to "Run1.bin", beside the export file.
    name += L".bin";
    CMyBinFile file;
    int cause = BINFILE_CAUSE_NONE;
    if (!file.OpenWrite(name, &cause)) {
        ReportFileError(cause, name);
        return false;
    }
    try {
        file.WriteWord(0x0001);
        file.WriteWord(0x000D);
        file.WriteWord(0x000A);
        const int n = GetCount();
        for (int i = 0; i < n; ++i) {
            // All phases are written, whatever the test object, so each record takes the same
            // number of curves in the file.
            for (int k = 0; k < TC_PHASES; ++k) {
                if (progress) {
                    // The divisor cannot be 0, since the loop body runs only with at least one
                    // record.
                    progress((300 * i + k) / (3 * n));
                }
                file.WriteStringZ(m_frame.GetRecord(i).description[k]);
                file.WriteWord(0x000D);
                file.WriteWord(0x000A);
                WriteCurves(file, m_frame.GetRecord(i).curve[k]);
            }
        }
        file.Close();
    } catch (...) {
        ReportFileError(BINFILE_CAUSE_HARD_IO, name);
        return false;
    }
    return true;
}

void CMeasDataTC::ExportCsv(std::vector<std::wstring>& lines) const {
    AddBannerLine(lines, 6200, 0);
    const bool correction = m_ctx.setup.GetTempCorrection() != 0;
    if (correction) {
        AddTabLine(lines, {LoadBuiltInString(6035), m_ctx.setup.FormatTempRef(false, false)});
    }
    // An empty store leaves just the banner and, with correction on, the reference temperature.
    if (GetCount() == 0) {
        return;
    }
    const int phases = m_ctx.dut.IsThreePhaseDut() ? TC_PHASES : 1;
    using Cell = std::wstring (CMeasDataTC::*)(const CTCRecord&, bool, int) const;
    // Builds one line per quantity: the label, then one field for each used record and phase.
    // Every row walks the records in the same order, which keeps the columns aligned. Two records
    // of a three-phase object give the label and 2 * 3 = 6 fields.
    auto row = [&](unsigned id, auto cell) {
        std::vector<std::wstring> fields = {LoadLangString(id)};
        for (int i = 0; i < TC_CAPACITY; ++i) {
            const CTCRecord& r = m_frame.GetRecord(i);
            if (!r.IsUsed()) {
                continue;
            }
            for (int p = 0; p < phases; ++p) {
                fields.push_back(cell(r, p));
            }
        }
        AddTabLine(lines, fields);
    };
    // Turns a member formatter into a cell function of record and phase, with its raw argument set
    // to true.
    auto raw = [this](Cell format) {
        return [this, format](const CTCRecord& r, int p) { return (this->*format)(r, true, p); };
    };
    row(6201, [](const CTCRecord& r, int p) { return r.description[p]; });
    row(6215, raw(&CMeasDataTC::FormatTemperature));
    row(6206, raw(&CMeasDataTC::FormatVoltageBefore));
    row(6207, raw(&CMeasDataTC::FormatCurrentBefore));
    row(6208, raw(&CMeasDataTC::FormatResistanceBefore));
    // The corrected rows appear only with temperature correction on, so the table has 11 rows
    // without it and 13 with it.
    if (correction) {
        row(6216,
            [this](const CTCRecord& r, int p) { return FormatCorrResistanceBefore(r, p, 0); });
    }
    row(6209, raw(&CMeasDataTC::FormatVoltageAfter));
    row(6210, raw(&CMeasDataTC::FormatCurrentAfter));
    row(6211, raw(&CMeasDataTC::FormatResistanceAfter));
    if (correction) {
        row(6217, [this](const CTCRecord& r, int p) { return FormatCorrResistanceAfter(r, p, 0); });
    }
    row(6212, raw(&CMeasDataTC::FormatFallTime));
    row(6213, raw(&CMeasDataTC::FormatRiseTime));
    row(6214, raw(&CMeasDataTC::FormatDelta));
    AddEmptyLine(lines);
}

void CMeasDataTC::Print(CSerialPrinter& printer, bool all) const {
    PrintStoreTitle(printer, L"TAP CHANGER MEASUREMENT", {});
    const bool correction = m_ctx.setup.GetTempCorrection() != 0;
    if (correction) {
        printer.SetTab(12);
        printer.PrintLine(L"\tTc=" + m_ctx.setup.FormatTempRef(false, true));
        printer.FeedDots(8);
    }
    printer.PrintLine(
        plat::Sprintf(L"  %s     %s  %s  %s", L"Desc.", L"U[V]", L"I[A]", L"R[\u03A9]"));
    printer.SetTab(24);
    int first = 0;
    // With an empty store this is -1 while first is 0, so the loop in forEach does not run.
    int last = GetCount() - 1;
    if (!all) {
        // The single record is the one of the tap control winding and the present pair of taps. A
        // negative index means that there is none.
        first = last = FindRecord(m_ctx.setup.GetTapControlWinding(), m_nFromTap, m_nToTap);
    }
    const int phases = m_ctx.dut.IsThreePhaseDut() ? TC_PHASES : 1;
    auto forEach = [&](auto line) {
        // Needed because first and last are both negative when no record was found: the loop would
        // run once and GetRecord throws for such an index.
        if (first < 0) {
            return;
        }
        for (int i = first; i <= last; ++i) {
            for (int p = 0; p < phases; ++p) {
                line(m_frame.GetRecord(i), p);
            }
        }
    };
    // Both tables print the values before the change only; those after it, the switching times and
    // the curves are left to the exports.
    forEach([&](const CTCRecord& r, int p) {
        printer.PrintLine(PadRight(PrinterLineText(r.description[p]), 12) +
                          PadRight(FormatVoltageBefore(r, true, p), 6) +
                          PadRight(FormatCurrentBefore(r, true, p), 6) +
                          PadRight(FormatResistanceBefore(r, true, p), 6));
    });
    printer.FeedDots(16);
    if (correction) {
        printer.PrintLine(
            plat::Sprintf(L"  %s     %s  %s", L"Desc.", L"T[\u00B0C]", L"Rc[\u03A9]"));
        forEach([&](const CTCRecord& r, int p) {
            printer.PrintLine(PadRight(PrinterLineText(r.description[p]), 12) +
                              PadRight(FormatTemperature(r, true, p), 6) + L" " +
                              WithoutBlanks(FormatCorrResistanceBefore(r, p, 2)));
        });
    }
    PrintStoreEnd(printer);
}
