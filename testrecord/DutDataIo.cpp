// The definition's file record, XML import, export section and printed section.
#include <algorithm>
#include <bit>

#include "foundation/LangText.h"
#include "foundation/MyBinFile.h"
#include "foundation/NumberText.h"
#include "foundation/SerialPrinter.h"
#include "foundation/TextUtil.h"
#include "testrecord/DutData.h"

namespace {

constexpr uint16_t kTextVectorGroupArbitrary = 6165;
// Thrown when a record asks for more tap positions than a winding holds.
constexpr int kErrTooManyTaps = 1;

size_t DutDataIoAt(int index) {
    return static_cast<size_t>(index);
}

// Floats travel as their raw 32 bits, so ReadDutFloat gives back the identical value: 1.0f goes
// out as 0x3F800000 with no rounding through text.
void WriteDutFloat(CMyBinFile& file, float value) {
    file.WriteDword(std::bit_cast<uint32_t>(value));
}

float ReadDutFloat(CMyBinFile& file) {
    return std::bit_cast<float>(file.ReadDword());
}

// Any non-zero byte becomes 1, so a flag read from a file holds just 0 or 1, whatever byte was
// stored.
uint8_t ReadFlag(CMyBinFile& file) {
    return file.ReadByte() != 0 ? 1 : 0;
}

std::wstring ReadText(CMyBinFile& file) {
    std::wstring text;
    file.ReadString(text);
    return text;
}

std::wstring BuiltIn(unsigned id) {
    return LoadBuiltInString(id);
}

// The element children of a node, in document order.
std::vector<XmlNode> ChildElements(XmlNode node) {
    std::vector<XmlNode> elements;
    XmlNodeList list;
    int count = 0;
    if (!XmlGetChildNodes(node, list, count).ok()) {
        return elements;
    }
    for (int i = 0; i < count; ++i) {
        XmlNode item;
        // Children without a name are passed over, so positions in the result count elements
        // alone. If the child list cannot be had, the result is empty and callers see a node
        // without children.
        if (XmlGetListItem(list, item, i).ok() && !item.GetName().empty()) {
            elements.push_back(item);
        }
    }
    return elements;
}

// The search resumes behind the inserted text, because the replacement may contain the pattern:
// FormatSummary turns "\n" into "\n " and would otherwise find the same line break forever. The
// pattern must not be empty, as an empty one matches at every position.
void ReplaceAll(std::wstring& text, std::wstring_view from, std::wstring_view to) {
    for (size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at)) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
}

}  // namespace

// The version word comes first so that Read can pick the layout; the body follows without any
// marker. On false, bytes already written stay in the file.
bool CDutData::Write(CMyBinFile& file, bool templateMode) const {
    try {
        file.WriteWord(DUT_RECORD_VERSION);
    } catch (...) {
        return false;
    }
    return WriteBody(file, templateMode);
}

// Writes the layout that ReadBody reads with WindingPresence::Always and RatedPower::InBlock.
// Fields carry no tags or lengths of their own, so a change of order, width or condition here
// needs the same change in ReadBody and ReadWinding, or every later field is misread.
bool CDutData::WriteBody(CMyBinFile& file, bool templateMode) const {
    // In template mode the five identity texts are written as empty strings, not left out, so the
    // reader finds the same sequence of fields in both modes.
    const auto identity = [templateMode](const std::wstring& text) {
        return templateMode ? std::wstring_view() : std::wstring_view(text);
    };
    // Without rated values the voltages and powers go out as 0.0, whatever is stored.
    const auto rated = [this](float value) { return HasVoltages() ? value : 0.0f; };
    try {
        file.WriteString(identity(m_strSerialNumber));
        file.WriteString(identity(m_strType));
        file.WriteString(identity(m_strOltcSerialNumber));
        file.WriteString(identity(m_strOltcDriverNumber));
        file.WriteString(identity(m_strNotes));
        file.WriteByte(HasVoltages() ? 1 : 0);
        for (int w = 0; w < DUT_WINDING_COUNT; ++w) {
            file.WriteString(m_strWindingName[DutDataIoAt(w)]);
            for (const std::wstring& terminal : m_strTerminal[DutDataIoAt(w)]) {
                file.WriteString(terminal);
            }
            file.WriteWord(static_cast<uint16_t>(m_nConnection[DutDataIoAt(w)]));
            // All 32 bits are written, so the sign survives: -1 goes out as 0xFFFFFFFF and the
            // cast in ReadWinding turns it back into -1. The connection above has just 16 bits in
            // the record.
            file.WriteDword(static_cast<uint32_t>(m_nVectorGroup[DutDataIoAt(w)]));
            file.WriteByte(m_bArbitraryPhase[DutDataIoAt(w)] != 0 ? 1 : 0);
            WriteDutFloat(file, rated(m_fNominalVoltage[DutDataIoAt(w)]));
            file.WriteWord(m_wWireMaterial[DutDataIoAt(w)]);
            // The tap count and the tap rows exist in the record only behind a flag of 1;
            // ReadWinding tests the same flag before it reads them.
            file.WriteByte(HasTapChanger(w) ? 1 : 0);
            if (HasTapChanger(w)) {
                const int count = GetTapCount(w);
                file.WriteWord(static_cast<uint16_t>(count));
                for (int t = 0; t < count; ++t) {
                    const CDutTap& tap = m_aTaps[DutDataIoAt(w)][DutDataIoAt(t)];
                    file.WriteString(tap.m_strName);
                    file.WriteWord(static_cast<uint16_t>(tap.m_nType));
                    WriteDutFloat(file, rated(tap.m_fVoltage));
                }
            }
            WriteDutFloat(file, rated(m_fRatedPower[DutDataIoAt(w)]));
        }
    } catch (...) {
        return false;
    }
    return true;
}

// Runs the reader on a copy and moves the copy into this object only if reading succeeds and the
// values pass IsWithinRanges. On false the definition is unchanged, even when the record broke off
// halfway, but the file position has moved. Exceptions from the reader, the one for too many taps
// included, end here as false.
template <class ReadInto>
bool CDutData::ReadReplacing(ReadInto read) {
    CDutData copy(*this);
    try {
        if (!read(copy) || !copy.IsWithinRanges()) {
            return false;
        }
    } catch (...) {
        return false;
    }
    *this = std::move(copy);
    return true;
}

// Runs the correcting pass on a temporary copy and looks only at whether it reported anything, so
// this object is not altered and the limits are kept in one place, ReplaceInvalidValues.
bool CDutData::IsWithinRanges() const {
    return CDutData(*this).ReplaceInvalidValues().empty();
}

bool CDutData::Read(CMyBinFile& file) {
    return ReadReplacing([&file](CDutData& dut) {
        // The reset comes before reading because the older layouts do not fill every field: a
        // version 1 record has no rated powers, and a winding flagged as absent has no data. Those
        // fields then hold defaults instead of values from the previous definition.
        dut.ResetToDefaults(false);
        switch (file.ReadWord()) {
            // Versions 1 and 2 put a presence flag before each winding. Version 1 has no rated
            // powers, version 2 has them in one run after the last winding, and version 3 stores
            // every winding with its power at the end of its block. Any other number fails without
            // touching the definition.
            case 1:
                dut.ReadBody(file, WindingPresence::Flagged, RatedPower::None);
                return true;
            case 2:
                dut.ReadBody(file, WindingPresence::Flagged, RatedPower::After);
                return true;
            case 3:
                dut.ReadBody(file, WindingPresence::Always, RatedPower::InBlock);
                return true;
            default:
                return false;
        }
    });
}

// Expects the file to stand at the serial number, with no version word ahead. Unlike Read it does
// not reset first, so the rated powers and any winding flagged as absent keep their present
// values.
bool CDutData::ReadV1(CMyBinFile& file) {
    return ReadReplacing([&file](CDutData& dut) {
        dut.ReadBody(file, WindingPresence::Flagged, RatedPower::None);
        return true;
    });
}

// Like ReadV1, this starts at the serial number and does not reset; here all rated powers are
// replaced, even those of windings flagged as absent.
bool CDutData::ReadV2(CMyBinFile& file) {
    return ReadReplacing([&file](CDutData& dut) {
        dut.ReadBody(file, WindingPresence::Flagged, RatedPower::After);
        return true;
    });
}

// Reads what WriteBody writes, without the version word. There is no reset here either: tap
// positions beyond the stored count keep what they held.
bool CDutData::ReadV3(CMyBinFile& file) {
    return ReadReplacing([&file](CDutData& dut) {
        dut.ReadBody(file, WindingPresence::Always, RatedPower::InBlock);
        return true;
    });
}

// Reads just the version, serial number and type; on success all other fields are at their
// defaults. The file is left right behind the type, not at the end of the record, so a caller that
// wants the next record must position the file itself.
bool CDutData::ReadSummary(CMyBinFile& file) {
    return ReadReplacing([&file](CDutData& dut) {
        dut.ResetToDefaults(false);
        const uint16_t version = file.ReadWord();
        return version >= 1 && version <= DUT_RECORD_VERSION && dut.ReadIdentity(file);
    });
}

bool CDutData::ReadIdentity(CMyBinFile& file) {
    try {
        // The serial number waits in a local until the type has been read too. If the second read
        // throws, neither member has changed.
        std::wstring serialNumber = ReadText(file);
        m_strType = ReadText(file);
        m_strSerialNumber = std::move(serialNumber);
    } catch (...) {
        return false;
    }
    return true;
}

// Throws when a read fails and may leave the object half filled, so it is called on the copy that
// ReadReplacing holds. The order of the reads is the record format.
void CDutData::ReadBody(CMyBinFile& file, WindingPresence presence, RatedPower ratedPower) {
    m_strSerialNumber = ReadText(file);
    m_strType = ReadText(file);
    m_strOltcSerialNumber = ReadText(file);
    m_strOltcDriverNumber = ReadText(file);
    m_strNotes = ReadText(file);
    m_bVoltagesAvailable = ReadFlag(file);
    for (int w = 0; w < DUT_WINDING_COUNT; ++w) {
        // The flag byte is consumed only in the flagged layouts. A zero means that no further
        // bytes follow for this winding, so the loop must go straight on to the next one.
        if (presence == WindingPresence::Flagged && ReadFlag(file) == 0) {
            continue;
        }
        ReadWinding(file, w, ratedPower == RatedPower::InBlock);
    }
    if (ratedPower == RatedPower::After) {
        // This run covers every winding, including those skipped above for a zero flag, so it must
        // not be shortened to the windings present.
        for (float& power : m_fRatedPower) {
            power = ReadDutFloat(file);
        }
    }
}

void CDutData::ReadWinding(CMyBinFile& file, int w, bool withRatedPower) {
    m_strWindingName[DutDataIoAt(w)] = ReadText(file);
    for (std::wstring& terminal : m_strTerminal[DutDataIoAt(w)]) {
        terminal = ReadText(file);
    }
    m_nConnection[DutDataIoAt(w)] = file.ReadWord();
    m_nVectorGroup[DutDataIoAt(w)] = static_cast<int32_t>(file.ReadDword());
    m_bArbitraryPhase[DutDataIoAt(w)] = ReadFlag(file);
    m_fNominalVoltage[DutDataIoAt(w)] = ReadDutFloat(file);
    m_wWireMaterial[DutDataIoAt(w)] = file.ReadWord();
    m_bTapChanger[DutDataIoAt(w)] = ReadFlag(file);
    if (m_bTapChanger[DutDataIoAt(w)] != 0) {
        const int count = file.ReadWord();
        // The check must come before the loop, since a word can hold up to 65535 and the count is
        // used to index the tap array. The throw makes the whole read fail.
        if (count > DUT_TAP_COUNT) {
            throw kErrTooManyTaps;
        }
        for (int t = 0; t < count; ++t) {
            CDutTap& tap = m_aTaps[DutDataIoAt(w)][DutDataIoAt(t)];
            tap.m_strName = ReadText(file);
            tap.m_nType = file.ReadWord();
            tap.m_fVoltage = ReadDutFloat(file);
        }
    }
    if (withRatedPower) {
        m_fRatedPower[DutDataIoAt(w)] = ReadDutFloat(file);
    }
}

// Unlike the binary readers, this changes the object directly and returns no result. With
// specificationOnly the serial numbers, type and notes stay as the reset left them, and windings
// are read even when marked as not available.
void CDutData::ReadXml(XmlNode node, bool specificationOnly) {
    ResetToDefaults(false);
    if (!specificationOnly) {
        XmlNode general;
        XmlGetOrCreateChild(node, L"DutGeneral", general);
        XmlGetChildText(general, L"SerialNumber", m_strSerialNumber);
        XmlGetChildText(general, L"Type", m_strType);
        XmlGetChildText(general, L"OLTCSerialNumber", m_strOltcSerialNumber);
        XmlGetChildText(general, L"OLTCDriverNumber", m_strOltcDriverNumber);
        XmlGetChildText(general, L"Notes", m_strNotes);
        // Line breaks in the notes may arrive as the literal characters "&#10;": "a&#10;b" becomes
        // a and b on two lines parted by CR LF.
        ReplaceAll(m_strNotes, L"&#10;", L"\r\n");
    }
    XmlNode specification;
    XmlGetOrCreateChild(node, L"DutSpecification", specification);
    bool voltagesAvailable = false;
    XmlGetAttrBool(specification, L"TapVoltagesAvailable", voltagesAvailable);
    m_bVoltagesAvailable = voltagesAvailable ? 1 : 0;

    XmlNode windingList;
    XmlGetOrCreateChild(specification, L"Winding", windingList);
    const std::vector<XmlNode> windings = ChildElements(windingList);
    for (const XmlNode& winding : windings) {
        int w = NO_INDEX;
        XmlGetIndex(winding, w);
        // The element's own index picks the winding, not its place in the list. Elements with an
        // index outside the array are skipped, which also protects the array accesses in
        // ReadXmlWinding.
        if (w < 0 || w >= DUT_WINDING_COUNT) {
            continue;
        }
        bool available = IsWindingUsed(w);
        XmlGetAvail(winding, available);
        if (available || specificationOnly) {
            ReadXmlWinding(winding, w);
        }
    }
    // A file describes only the windings it uses.
    for (size_t w = windings.size(); w < DUT_WINDING_COUNT; ++w) {
        m_nConnection[w] = 0;
    }
}

void CDutData::ReadXmlWinding(XmlNode winding, int w) {
    const size_t at = DutDataIoAt(w);
    XmlGetAttr(winding, L"Name", m_strWindingName[at], XmlKeep::No);
    XmlNode terminals;
    XmlGetOrCreateChild(winding, L"Terminal", terminals);
    static constexpr const wchar_t* kTerminalNames[DUT_TERMINAL_COUNT] = {L"A", L"B", L"C", L"N"};
    for (size_t t = 0; t < DUT_TERMINAL_COUNT; ++t) {
        XmlGetAttr(terminals, kTerminalNames[t], m_strTerminal[at][t], XmlKeep::No);
    }
    uint16_t connection = 0;
    XmlGetChildIndex(winding, L"Connection", connection);
    m_nConnection[at] = connection;
    // Winding 0 has no vector group read for it, nor an arbitrary phase below; the export likewise
    // shows "--" for its group.
    if (w > 0) {
        XmlGetChildValueInt(winding, L"VectorGroup", m_nVectorGroup[at]);
    }
    XmlGetChildValueFloat(winding, L"NominalVoltage", m_fNominalVoltage[at]);
    XmlGetChildIndex(winding, L"WireMaterial", m_wWireMaterial[at]);
    if (w > 0) {
        bool arbitrary = m_bArbitraryPhase[at] != 0;
        XmlGetChildAct(winding, L"VectorGroupArbitraryPhase", arbitrary);
        m_bArbitraryPhase[at] = arbitrary ? 1 : 0;
    }
    XmlNode tapNode;
    XmlGetOrCreateChild(winding, L"Tap", tapNode);
    bool tapChanger = m_bTapChanger[at] != 0;
    XmlGetAvail(tapNode, tapChanger);
    m_bTapChanger[at] = tapChanger ? 1 : 0;
    // Without a tap changer the tap table is not looked at, so the positions stay as the reset
    // left them.
    if (!tapChanger) {
        return;
    }
    XmlNode definition;
    XmlGetOrCreateChild(tapNode, L"Definition", definition);
    // A winding holds 50 positions; rows beyond them come from a damaged file and are dropped.
    const std::vector<XmlNode> rows = ChildElements(definition);
    const size_t count = std::min(rows.size(), static_cast<size_t>(DUT_TAP_COUNT));
    std::wstring attribute;
    // Goes through all positions, not just the rows present, so that none keeps an old value: with
    // 3 rows, positions 0 to 2 are filled and the rest are cleared. A row's place in the document
    // is its tap position; its attributes 0, 1 and 2 are name, type and voltage.
    for (size_t t = 0; t < DUT_TAP_COUNT; ++t) {
        CDutTap& tap = m_aTaps[at][t];
        tap = CDutTap{};
        if (t >= count) {
            continue;
        }
        XmlMakeIndexName(attribute, 0);
        XmlGetAttr(rows[t], attribute, tap.m_strName, XmlKeep::No);
        uint16_t type = 0;
        XmlMakeIndexName(attribute, 1);
        XmlGetAttrWord(rows[t], attribute, type, XmlKeep::No);
        tap.m_nType = type;
        XmlMakeIndexName(attribute, 2);
        XmlGetAttrFloat(rows[t], attribute, tap.m_fVoltage, XmlKeep::No);
    }
}

// Joins the phase terminals with slashes and adds the neutral only if the winding has one: "U/V/W"
// or "U/V/W/N".
std::wstring CDutData::FormatTerminals(int winding) const {
    const auto& terminals = m_strTerminal[DutDataIoAt(winding)];
    std::wstring text = terminals[0] + L'/' + terminals[1] + L'/' + terminals[2];
    if (HasNeutral(winding)) {
        text += L'/' + terminals[DUT_NEUTRAL_TERMINAL];
    }
    return text;
}

std::wstring CDutData::FormatExportVectorGroup(int winding) const {
    // An arbitrary three-phase winding 0 turns the entry into "--" for every winding, not just its
    // own.
    if (winding == 0 || IsThreePhaseArbitrary(0)) {
        return L"--";
    }
    std::wstring text = IntToText(m_nVectorGroup[DutDataIoAt(winding)]);
    if (GetArbitraryPhase(winding)) {
        text += LoadLangString(kTextVectorGroupArbitrary);
    }
    return text;
}

void CDutData::ExportCsv(std::vector<std::wstring>& lines) const {
    AddBannerLine(lines, 6004, 0);
    AddTabLine(lines, {BuiltIn(6005), BuiltIn(6006), BuiltIn(6007), BuiltIn(6008)});
    AddTabLine(lines, {m_strSerialNumber, m_strType, m_strOltcSerialNumber, m_strOltcDriverNumber});
    if (!m_strNotes.empty()) {
        AddTabLine(lines, {BuiltIn(6009)});
        AddTabLine(lines, {m_strNotes});
    }
    AddEmptyLine(lines);

    AddBannerLine(lines, 6010, 0);
    std::vector<std::wstring> heading{BuiltIn(6012), BuiltIn(6013), BuiltIn(6014), BuiltIn(6015)};
    // The voltage column is dropped from heading and row alike when there are no voltages; both
    // tests must agree and sit at the same place, or the later columns shift.
    if (HasVoltages()) {
        heading.push_back(BuiltIn(6016));
    }
    heading.push_back(BuiltIn(6017));
    heading.push_back(BuiltIn(6018));
    AddTabLine(lines, heading);
    for (int w = 0; w < DUT_WINDING_COUNT; ++w) {
        if (!IsWindingUsed(w)) {
            continue;
        }
        std::vector<std::wstring> row{m_strWindingName[DutDataIoAt(w)], FormatTerminals(w),
                                      FormatConnection(w, 1), FormatExportVectorGroup(w)};
        if (HasVoltages()) {
            row.push_back(FormatNominalVoltage(w));
        }
        row.push_back(FormatWireMaterial(w));
        row.push_back(HasTapChanger(w) ? FormatTapRange(w) : L"--");
        AddTabLine(lines, row);
    }

    if (AnyTapChanger()) {
        AddBannerLine(lines, 6018, 1);
        // Here the voltage column stays and is left blank without voltages, unlike in the winding
        // table above. The winding's name appears only on its first tap row.
        AddTabLine(lines, {BuiltIn(6012), BuiltIn(6019), BuiltIn(6020),
                           HasVoltages() ? BuiltIn(6021) : std::wstring()});
        for (int w = 0; w < DUT_WINDING_COUNT; ++w) {
            if (!IsWindingUsed(w) || !HasTapChanger(w)) {
                continue;
            }
            for (int t = 0; t < GetTapCount(w); ++t) {
                const CDutTap& tap = m_aTaps[DutDataIoAt(w)][DutDataIoAt(t)];
                static constexpr const wchar_t* kMarkers[] = {L"", L"\u00AB\u00BB", L"\u2039\u203A",
                                                              L"\u2022"};
                // Guards the marker table: a type outside 0 to 3, which a file's 16-bit field can
                // hold, gives an empty marker instead of an access past the array.
                const bool known = tap.m_nType >= 0 && tap.m_nType <= 3;
                AddTabLine(lines,
                           {t == 0 ? m_strWindingName[DutDataIoAt(w)] : std::wstring(),
                            tap.m_strName, known ? kMarkers[tap.m_nType] : L"",
                            HasVoltages() ? FormatSignificant(tap.m_fVoltage, 0) : std::wstring()});
            }
        }
    }
    AddEmptyLine(lines);
}

void CDutData::FormatSummary(CSerialPrinter& printer) const {
    printer.SetPrintMode(0, 0, PrinterSwitch::Off, PrinterSwitch::Off);
    printer.SetDoubleStrike(PrinterSwitch::On);
    printer.SetUnderline(PrinterSwitch::On);
    printer.PrintLine(L"DUT");
    printer.SetDoubleStrike(PrinterSwitch::Off);
    printer.SetUnderline(PrinterSwitch::Off);
    printer.FeedDots(8);

    printer.SetPrintMode(2, 0, PrinterSwitch::Off, PrinterSwitch::Off);
    printer.SetTab(9);
    printer.PrintLine(JoinTab(L"SN:", PrinterLineText(m_strSerialNumber)));
    printer.PrintLine(JoinTab(L"Type:", PrinterLineText(m_strType)));
    // If either of the two texts is present both lines are printed, so one may show an empty
    // value.
    if (!m_strOltcSerialNumber.empty() || !m_strOltcDriverNumber.empty()) {
        printer.PrintLine(JoinTab(L"T.C.SN:", PrinterLineText(m_strOltcSerialNumber)));
        printer.PrintLine(JoinTab(L"T.C.DN:", PrinterLineText(m_strOltcDriverNumber)));
    }
    printer.FeedDots(8);

    printer.PrintLine(JoinTab(L"Config:", FormatVectorGroup()));
    if (AnyTapChanger()) {
        printer.PrintLine(L"Taps:");
        for (int w = 0; w < DUT_WINDING_COUNT; ++w) {
            if (IsWindingUsed(w) && HasTapChanger(w)) {
                printer.PrintLine(L" " + PrinterLineText(m_strWindingName[DutDataIoAt(w)]) + L": " +
                                  FormatTapRange(w));
            }
        }
    }
    printer.PrintLine(L"Material:");
    for (int w = 0; w < DUT_WINDING_COUNT; ++w) {
        if (IsWindingUsed(w)) {
            printer.PrintLine(L" " + PrinterLineText(m_strWindingName[DutDataIoAt(w)]) + L": " +
                              FormatWireMaterial(w));
        }
    }
    printer.FeedDots(8);

    printer.PrintLine(L"Notes:");
    // Indents every line of the notes by one space: the first through the prefix, the others
    // through the replacement, so "a\nb" prints as " a" and " b".
    std::wstring notes = L" " + m_strNotes;
    ReplaceAll(notes, L"\n", L"\n ");
    printer.PrintLine(notes);
    printer.FeedDots(16);
}
