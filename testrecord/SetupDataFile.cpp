// The settings record's outside forms: the binary block of the test files, the import of older
// XML test files, the export section and the value texts.
#include <bit>
#include <string_view>

#include "foundation/LangText.h"
#include "foundation/MyBinFile.h"
#include "foundation/NoValue.h"
#include "foundation/NumberText.h"
#include "foundation/TextUtil.h"
#include "foundation/UnitTexts.h"
#include "testrecord/DutData.h"
#include "testrecord/FrequencyText.h"
#include "testrecord/SettingTable.h"
#include "testrecord/SettingText.h"
#include "testrecord/SetupData.h"

namespace {

// Writes the fields handed to it.
class BlockWriter {
public:
    explicit BlockWriter(CMyBinFile& file) : m_file(file) {}
    // Every byte of the record is a flag or a choice of two, written 0 or 1 whatever a setter
    // or a file left in it.
    void Byte(uint8_t v) { m_file.WriteByte(v != 0 ? 1 : 0); }
    void Word(uint16_t v) { m_file.WriteWord(v); }
    // The conversion to unsigned keeps the bit pattern, so -1 goes out as 0xFFFFFFFF and the
    // reader's cast back to int32_t gives -1 again.
    void Int(int32_t v) { m_file.WriteDword(static_cast<uint32_t>(v)); }
    // Only the low 16 bits of these fields are stored.
    void IntAsWord(int32_t v) { m_file.WriteWord(static_cast<uint16_t>(v)); }
    // The bits of the float go out as they stand, with no rounding or text form, so a value reads
    // back as it was written.
    void Float(float v) { m_file.WriteDword(std::bit_cast<uint32_t>(v)); }
    void Text(const std::wstring& v) { m_file.WriteString(v); }

private:
    CMyBinFile& m_file;
};

// Reads into the fields handed to it; throws as the stream does when the data end.
class BlockReader {
public:
    explicit BlockReader(CMyBinFile& file) : m_file(file) {}
    // The byte is taken as found, without the writer's reduction to 0 or 1: a 7 in a file stays 7
    // in the record and becomes 1 when the record is next written.
    void Byte(uint8_t& v) { v = m_file.ReadByte(); }
    void Word(uint16_t& v) { v = m_file.ReadWord(); }
    void Int(int32_t& v) { v = static_cast<int32_t>(m_file.ReadDword()); }
    // Zero-extended: a negative value comes back as its low 16 bits.
    void IntAsWord(int32_t& v) { v = m_file.ReadWord(); }
    void Float(float& v) { v = std::bit_cast<float>(m_file.ReadDword()); }
    void Text(std::wstring& v) { m_file.ReadString(v); }

private:
    CMyBinFile& m_file;
};

XmlNode Child(XmlNode parent, std::wstring_view name) {
    XmlNode child;
    XmlGetOrCreateChild(parent, name, child);
    return child;
}

constexpr unsigned kTextSetupBanner = 6022;

// The value in its row's unit and prefix mode, in a number format of its own.
std::wstring RowText(const CSettingRow& row, float v, uint32_t format) {
    return ValueUnitFloatText(v, format, row.prefixMode, row.unitId);
}

}  // namespace

// The present flag goes in as the starting value, so an attribute that sets nothing leaves the
// setting on or off as before. A flag of 2 comes out as 1.
void ReadXmlAttribute(XmlNode node, std::wstring_view name, uint8_t& flag) {
    bool on = flag != 0;
    XmlGetAttrBoolKeep(node, name, on);
    flag = on ? 1 : 0;
}

// The member's type picks the overload: a uint8_t is parsed as a yes/no value, a uint16_t as a
// number. Changing the type of a member therefore also changes how its attribute is read.
void ReadXmlAttribute(XmlNode node, std::wstring_view name, uint16_t& word) {
    XmlGetAttrWordKeep(node, name, word);
}

void ReadXmlAttribute(XmlNode node, std::wstring_view name, int32_t& value) {
    XmlGetAttrIntKeep(node, name, value);
}

void ReadXmlAttribute(XmlNode node, std::wstring_view name, float& value) {
    XmlGetAttrFloatKeep(node, name, value);
}

// Starting from -1 makes a missing attribute look like a negative one, and both leave the value
// alone; 0 is accepted.
void ReadXmlNonNegative(XmlNode node, std::wstring_view name, int32_t& value) {
    int read = -1;
    XmlGetAttrIntKeep(node, name, read);
    if (read >= 0) {
        value = read;
    }
}

// One field list serves both directions: Write passes a BlockWriter and a const record, Read a
// BlockReader and a record to fill. The order and width of these calls are the file format, with
// no tags between fields, so a field inserted, moved or widened here would misread existing files.
// New fields belong in a later part under a higher version.
template <class Io, class Self>
void CSetupData::TransferPart1(Io& io, Self& s) {
    // The element count is not stored, so the array's length is part of the format: one more
    // current would shift Voltage and what follows by four bytes.
    for (auto& current : s.Current) {
        io.Float(current);
    }
    io.Float(s.Voltage);
    io.Float(s.Frequency);
    io.Byte(s.AutoMode);
    io.Byte(s.YnZnMeas);
    io.Byte(s.YnMode);
    io.Int(s.ClsMode);
    io.Byte(s.ClsSepSupply);
    io.Byte(s.AutoRecordingRes);
    io.Byte(s.OverwriteRes);
    io.Float(s.Resolution);
    io.Byte(s.TempCorrection);
    io.Float(s.TempRef);
    io.Byte(s.TempManInput);
    io.Float(s.TempManual);
    io.Byte(s.HeatRunFlag);
    io.Word(s.HeatRunInterval);
    io.Word(s.HeatRunPoints);
    // Stored in 16 bits, unlike ClsMode above: a -1 is written as 0xFFFF and reads back as 65535.
    io.IntAsWord(s.HeatRunMeasMode);
    io.Float(s.HeatRunTimeLimit);
    for (auto& on : s.AvgTemp) {
        io.Byte(on);
    }
    io.Word(s.DemagWinding);
    io.Word(s.DemagPhase);
    io.Int(s.MaxCycles);
    io.Float(s.RelResidualFlux);
    io.Float(s.AbsResidualFlux);
    io.Byte(s.AutoRecordingTR);
    io.Byte(s.OverwriteTR);
    io.Float(s.DevThreshold);
    io.Byte(s.CompleteZ);
    io.Byte(s.MeasComp);
    io.Byte(s.GroundedDUT);
    io.Byte(s.PrintTurnsRatio);
    io.Byte(s.PhaseDisplacement360);
    io.Float(s.PhaseAngleThreshold);
    io.Word(s.TemperatureRiseInterval);
    io.Float(s.Step1Time);
    io.Float(s.Step2Time);
    io.Float(s.DeltaT);
    for (auto& on : s.ActTemp) {
        io.Byte(on);
    }
    io.Byte(s.AutoRecordingMB);
    io.Byte(s.OverwriteMB);
    io.Float(s.ImbalanceThreshold);
    io.Int(s.MiddlePhase);
    for (int group = 0; group < kSensorGroups; ++group) {
        // Group 0 has a slot count of its own. Neither count is in the block, so both directions
        // rely on these constants.
        const int slots = group == 0 ? kGroup0Slots : kSensorSlots;
        for (int slot = 0; slot < slots; ++slot) {
            auto& entry = s.Sensors[group][slot];
            io.Byte(entry.Act);
            io.Text(entry.Description);
            io.IntAsWord(entry.Position);
        }
    }
    io.Int(s.TapControlWinding);
    io.Byte(s.OnLoad);
    io.Byte(s.RemoteControlled);
    io.Word(s.TapChangeTimeOut);
    io.IntAsWord(s.TapSelection);
    io.Int(s.AllTapsFrom);
    io.Int(s.AllTapsTo);
    io.Byte(s.ShortUnusedWinding);
}

// Present from block version 2 on; Read skips it for version 1.
template <class Io, class Self>
void CSetupData::TransferPart2(Io& io, Self& s) {
    io.Byte(s.AutoRecordingTC);
    io.Float(s.ResolutionTC);
    io.Byte(s.TcTapsUp);
    io.Byte(s.TcTapsDown);
    io.Int(s.TcLvShortMode);
    io.Int(s.TcCleaningCycles);
    for (auto& on : s.TcPhase) {
        io.Byte(on);
    }
    for (auto& current : s.TcCurrent) {
        io.Float(current);
    }
    io.Byte(s.TcAtMotionUp);
    io.Byte(s.TcAtMotionDown);
    io.Byte(s.TcRecordStaticSimultaneous);
    io.Byte(s.AutoRecordingSCI);
    io.Byte(s.OverwriteSCI);
    // Voltage before current here, the other way round from the record.
    io.Float(s.SciVoltage);
    io.Float(s.SciCurrent);
    io.Float(s.SciFrequency);
}

// The trigger level follows part 2, apart from the other tap-changer fields, as files hold it.
template <class Io, class Self>
void CSetupData::TransferPart3(Io& io, Self& s) {
    io.Float(s.TcTriggerLevel);
}

// Writes the current version with the three parts in order. An exception from the stream becomes
// false, and nothing here takes back what was already written.
bool CSetupData::Write(CMyBinFile& file) const {
    try {
        BlockWriter writer(file);
        writer.Word(kBlockVersion);
        TransferPart1(writer, *this);
        TransferPart2(writer, *this);
        TransferPart3(writer, *this);
        return true;
    } catch (...) {
        return false;
    }
}

bool CSetupData::Read(CMyBinFile& file) {
    // Into a copy, so that a refused or broken block leaves the record as it was.
    CSetupData loaded;
    try {
        BlockReader reader(file);
        uint16_t version = 0;
        reader.Word(version);
        // Version 0 and versions newer than this code are refused before a field is read, since
        // their layout is unknown.
        if (version < 1 || version > kBlockVersion) {
            return false;
        }
        TransferPart1(reader, loaded);
        // Older blocks end early. Version 1 stops after part 1 and version 2 before the trigger
        // level; the fields not read keep the values of the newly constructed record, and the
        // stream is left right behind the block.
        if (version >= 2) {
            TransferPart2(reader, loaded);
        }
        if (version >= 3) {
            TransferPart3(reader, loaded);
        }
    } catch (...) {
        return false;
    }
    // Modified is not part of the block, so the present state is carried over before the whole
    // record is replaced.
    loaded.Modified = Modified;
    *this = std::move(loaded);
    return true;
}

// Works on the record itself, not on a copy as Read does: defaults first, then whatever the XML
// supplies on top, so settings missing from the file end at their defaults.
void CSetupData::ReadXml(XmlNode parent, const CDutData& dut, bool templateImport) {
    ResetToDefaults(false);
    const XmlNode setup = Child(parent, L"Setup");

    for (const XmlNode& child : Child(setup, L"Current").GetChildren()) {
        int winding = NO_VALUE_INT;
        XmlGetIndex(child, winding);
        // The range test comes first, as it guards both the winding query and the subscript. A
        // test import takes currents just for windings the DUT uses; a template import takes them
        // for any valid winding.
        if (winding >= 0 && winding < kWindings && (templateImport || dut.IsWindingUsed(winding))) {
            XmlGetAttrFloatKeep(child, L"Value", Current[winding]);
        }
    }

    // Decided once, before the loop fetches elements through Child, which may create missing ones.
    const XmlLayout layout = XmlHasChild(setup, L"Mode") ? XmlLayout::Older : XmlLayout::Section;
    for (const CSettingXmlField& field : kSettingXmlFields) {
        const CXmlPlace& place = field.PlaceIn(layout);
        // An empty element name means the field has no place in this layout. A template import
        // also passes over fields marked as belonging to a test.
        if (place.element.empty() || (templateImport && field.import == XmlImport::TestOnly)) {
            continue;
        }
        field.read(Child(setup, place.element), place.attribute, *this);
    }

    for (const XmlNode& child : Child(setup, L"Sensors").GetChildren()) {
        int index = NO_VALUE_INT;
        XmlGetIndex(child, index);
        // The tens give the group and the units the slot: 23 is group 2, slot 3.
        const int group = index / 10;
        const int slot = index % 10;
        // The sign needs its own test: -3 would give group 0 and slot -3, which pass both upper
        // limits.
        if (index < 0 || group >= kSensorGroups || slot >= kSensorSlots) {
            continue;
        }
        SensorEntry& entry = Sensors[group][slot];
        ReadXmlAttribute(child, L"Act", entry.Act);
        XmlGetText(child, entry.Description);
        // A missing or negative position keeps the default set by the reset above.
        ReadXmlNonNegative(child, L"Value", entry.Position);
    }
}

void CSetupData::ExportCsv(std::vector<std::wstring>& lines) const {
    AddBannerLine(lines, kTextSetupBanner, 0);
    AddEmptyLine(lines);
}

// The table row supplies the getter for the member and the id selects the text form. The index is
// converted to unsigned, so i must not be negative.
std::wstring CSetupData::FormatSetting(SettingId id, int i) const {
    return SettingText(id, SettingRowOf(id).member.get(*this, static_cast<size_t>(i)));
}

std::wstring CSetupData::FormatDemagCurrent() const {
    // The demagnetisation current is computed by GetDemagCurrent and shown in the form of the
    // Current setting.
    return SettingText(SettingId::Current, GetDemagCurrent());
}

std::wstring CSetupData::FormatSciCurrent() const {
    // Unit and prefix mode come from the row; the number format is replaced by this one.
    return RowText(SettingRowOf(SettingId::SciCurrent), SciCurrent, StrippedDigits(4));
}

std::wstring CSetupData::FormatTempRef(bool oneDecimal, bool noBlanks) const {
    const CSettingRow& row = SettingRowOf(SettingId::TempRef);
    std::wstring text = RowText(row, TempRef, oneDecimal ? FixedDecimals(1) : row.format);
    if (noBlanks) {
        // Runs on the finished text, so blanks between number and unit go too.
        RemoveBlanks(text);
    }
    return text;
}

std::wstring CSetupData::FormatFrequency() const {
    return FrequencyText(Frequency, FrequencyForm::WithUnit);
}
