/*
 * Keeps the operator's preferences and moves them between memory, the key-value file and the older
 * XML configuration. ForEachKey is the one list of file keys: reading, writing and the damage
 * check pass it different visitors, so a key added there reaches all three. Both readers start
 * from SetDefaults and store into the fields directly, while the setters compare first and mark a
 * change, which is why loading does not mark the settings modified.
 */
#include "testrecord/UserSettings.h"

#include <fmt/format.h>
#include <fmt/xchar.h>

#include <type_traits>

#include "foundation/KeyValueFile.h"
#include "foundation/NoValue.h"

namespace {

// Used both as key suffixes and as XML attribute names; the order has to match kClampA to kClampN,
// which index the same label arrays.
constexpr std::array<std::wstring_view, CUserSettings::kClamps> kClampLetters = {L"A", L"B", L"C",
                                                                                 L"N"};

// Clamp positions within a cable set.
constexpr int kClampA = 0;
constexpr int kClampB = 1;
constexpr int kClampC = 2;
constexpr int kClampN = 3;

// The element below `parent` (created empty when missing, so its attributes are simply absent).
XmlNode Child(XmlNode parent, std::wstring_view name) {
    XmlNode child;
    XmlGetOrCreateChild(parent, name, child);
    return child;
}

// Calls use(index, child) for every child of `parent` whose "Index" lies in 0..count-1; the
// others, texts included, have no valid index and are skipped.
template <class Use>
void ForEachIndexedChild(XmlNode parent, int count, Use use) {
    for (const XmlNode& child : parent.GetChildren()) {
        // Starts afresh for each child, so one without an index is skipped instead of taking its
        // predecessor's.
        int index = NO_VALUE_INT;
        XmlGetIndex(child, index);
        if (index >= 0 && index < count) {
            use(index, child);
        }
    }
}

template <size_t N>
void ReadFlags(XmlNode parent, std::array<bool, N>& flags) {
    // The XML index counts from 0, the file keys from 1: Index 0 and ExportSet1 both mean
    // m_bExportSet[0]. If two children share an index, the later one is read over the earlier.
    ForEachIndexedChild(parent, static_cast<int>(N),
                        [&](int index, XmlNode child) { XmlGetAct(child, flags[index]); });
}

template <size_t N>
void ReadNames(XmlNode parent, std::array<std::wstring, N>& names) {
    ForEachIndexedChild(parent, static_cast<int>(N), [&](int index, XmlNode child) {
        XmlGetAttr(child, L"Name", names[index], XmlKeep::No);
    });
}

}  // namespace

CUserSettings::CUserSettings() {
    SetDefaults();
}

void CUserSettings::SetDefaults() {
    m_strLanguage.clear();
    m_strVncProgram = L"winvnc.exe";
    m_strCableLabel = {{{L"A", L"B", L"C", L"N"}, {L"a", L"b", L"c", L"n"}}};
    m_bExportSet.fill(true);
    m_bExportMeas.fill(true);
    m_bPrintSet.fill(true);
    m_bPrintMeas.fill(true);
    m_bExportUSB = true;
    m_bExportAll = true;
    m_bPrintAllMeas = true;
    m_bSound = true;
    m_strClassicLabel = {L"R1", L"R2", L"R3"};
    m_strExtTempBox = {L"E1", L"E2", L"E3"};
}

void CUserSettings::SetLanguage(std::wstring_view code) {
    if (m_strLanguage != code) {
        m_strLanguage = code;
        m_bModified = true;
    }
}

void CUserSettings::Change(bool& field, bool on) {
    if (field != on) {
        field = on;
        m_bModified = true;
    }
}

std::wstring CUserSettings::GetCableTerminalLabel(int clamp, bool alternate) const {
    // With the default labels, clamps 0, 1 and 2 give B, b and a, or with alternate C, c and n.
    switch (clamp) {
        case 0:
            return m_strCableLabel[0][alternate ? kClampC : kClampB];
        case 1:
            return m_strCableLabel[1][alternate ? kClampC : kClampB];
        case 2:
            return m_strCableLabel[1][alternate ? kClampN : kClampA];
        default:
            return {};
    }
}

std::wstring CUserSettings::GetCableEndLabel(bool alternate) const {
    return m_strCableLabel[0][alternate ? kClampN : kClampA];
}

template <class Self, class Visit>
void CUserSettings::ForEachKey(Self& self, Visit visit) {
    // Takes the fields by reference and numbers their keys from 1, so m_bPrintMeas[8] goes with
    // PrintMeas9.
    const auto numbered = [&](std::wstring_view name, auto& fields) {
        for (size_t i = 0; i < fields.size(); ++i) {
            visit(fmt::format(L"{}{}", name, i + 1), fields[i]);
        }
    };
    visit(std::wstring(L"Language"), self.m_strLanguage);
    visit(std::wstring(L"VNC"), self.m_strVncProgram);
    visit(std::wstring(L"ExportUSB"), self.m_bExportUSB);
    visit(std::wstring(L"ExportAll"), self.m_bExportAll);
    numbered(L"ExportSet", self.m_bExportSet);
    numbered(L"ExportMeas", self.m_bExportMeas);
    numbered(L"PrintSet", self.m_bPrintSet);
    numbered(L"PrintMeas", self.m_bPrintMeas);
    visit(std::wstring(L"Sound"), self.m_bSound);
    numbered(L"DefClsLabel", self.m_strClassicLabel);
    for (size_t set = 0; set < self.m_strCableLabel.size(); ++set) {
        for (size_t clamp = 0; clamp < kClamps; ++clamp) {
            // For example, m_strCableLabel[1][3] goes with CableSetName2N.
            visit(fmt::format(L"CableSetName{}{}", set + 1, kClampLetters[clamp]),
                  self.m_strCableLabel[set][clamp]);
        }
    }
    numbered(L"ExtTempBox", self.m_strExtTempBox);
}

void CUserSettings::ReadKeyValues(const CKeyValueFile& file) {
    SetDefaults();
    ForEachKey(*this, [&](const std::wstring& key, auto& field) {
        // Chosen at compile time, as the visitor is instantiated for both bool and text fields and
        // the branch taken has to fit the field's type.
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(field)>, bool>) {
            file.GetBool(key, field);
        } else {
            file.GetString(key, field);
        }
    });
}

std::vector<std::wstring> CUserSettings::FindDamagedKeys(const CKeyValueFile& file) {
    std::vector<std::wstring> damaged;
    // Only the types of the probe's fields matter here; their values are not looked at.
    CUserSettings probe;
    ForEachKey(probe, [&](const std::wstring& key, const auto& field) {
        std::wstring text;
        bool read = file.GetString(key, text);
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(field)>, bool>) {
            // Flags are read as text, so a present but spoilt value such as "2" is reported too; a
            // text key is reported only when GetString fails.
            read = read && (text == L"0" || text == L"1");
        }
        if (!read) {
            damaged.push_back(key);
        }
    });
    return damaged;
}

void CUserSettings::WriteKeyValues(CKeyValueFile& file) const {
    ForEachKey(*this, [&](const std::wstring& key, const auto& field) {
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(field)>, bool>) {
            file.SetBool(key, field);
        } else {
            file.SetString(key, field);
        }
    });
}

void CUserSettings::ReadXml(XmlNode config) {
    SetDefaults();
    XmlGetAttr(Child(config, L"Language"), L"Name", m_strLanguage, XmlKeep::No);
    // Read aside first, so that an empty name leaves the default program in place.
    std::wstring vnc;
    XmlGetAttr(Child(config, L"VNC"), L"Name", vnc, XmlKeep::No);
    if (!vnc.empty()) {
        m_strVncProgram = vnc;
    }

    const XmlNode exportNode = Child(config, L"Export");
    // Nothing is read here for m_bExportUSB, which stays at its default, true.
    XmlGetAttrBool(exportNode, L"All", m_bExportAll);
    ReadFlags(Child(exportNode, L"Settings"), m_bExportSet);
    ReadFlags(Child(exportNode, L"Measurements"), m_bExportMeas);

    const XmlNode printNode = Child(config, L"Print");
    ReadFlags(Child(printNode, L"Settings"), m_bPrintSet);
    // One element serves twice: for its own All attribute and for its indexed children.
    const XmlNode printMeas = Child(printNode, L"Measurements");
    XmlGetAttrBool(printMeas, L"All", m_bPrintAllMeas);
    ReadFlags(printMeas, m_bPrintMeas);

    XmlGetAct(Child(config, L"Sound"), m_bSound);

    ReadNames(Child(config, L"DefClassicLabel"), m_strClassicLabel);
    ForEachIndexedChild(Child(config, L"CableSet"), kCableSets, [&](int index, XmlNode child) {
        for (size_t clamp = 0; clamp < kClamps; ++clamp) {
            // The element's index picks the set and the letter picks the clamp: attribute N of
            // Index 1 goes to m_strCableLabel[1][3].
            XmlGetAttr(child, kClampLetters[clamp], m_strCableLabel[index][clamp], XmlKeep::No);
        }
    });
    ReadNames(Child(config, L"ExtTempBox"), m_strExtTempBox);
}
