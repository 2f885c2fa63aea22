#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/XmlRead.h"

class CKeyValueFile;

// The operator's preferences that belong to no test: the language, the remote-desktop program,
// the labels of the two measuring-cable sets, what is exported and printed and where exports
// go, the warning sound, the labels of the classic resistors and the names of the external
// temperature boxes. Kept in the user-settings file beside the program; an older XML
// configuration is imported once. Finding, loading and saving the file is the file manager's.
//
// Index arguments are checked: a part outside 0..1, an application outside 0..8 or a label
// outside its range throws std::out_of_range, since only a programming error can pass one.
class CUserSettings {
public:
    static constexpr int kSettingsParts = 2;
    static constexpr int kApplications = 9;
    static constexpr int kCableSets = 2;
    // Clamps of a cable set, in the order A, B, C, N.
    static constexpr int kClamps = 4;
    static constexpr int kClassicLabels = 3;
    static constexpr int kExtTempBoxes = 3;

    CUserSettings();

    // Every field to its default; the modified flag keeps its value.
    void SetDefaults();

    // Set by every setter that changes a value, and never cleared during a run, so that the
    // file is written again whenever the settings are announced as changed.
    [[nodiscard]] bool IsModified() const { return m_bModified; }

    // Empty or "EN" (any case) selects the built-in texts.
    [[nodiscard]] std::wstring GetLanguage() const { return m_strLanguage; }
    // Compared exactly: "de" after "DE" is a change.
    void SetLanguage(std::wstring_view code);
    [[nodiscard]] std::wstring GetVncProgram() const { return m_strVncProgram; }
    [[nodiscard]] std::wstring GetClassicLabel(int i) const { return m_strClassicLabel.at(i); }
    [[nodiscard]] std::wstring GetExtTempBox(int i) const { return m_strExtTempBox.at(i); }

    // Part 0 is the device-under-test definition, part 1 the measurement settings.
    [[nodiscard]] bool GetExportSet(int part) const { return m_bExportSet.at(part); }
    void SetExportSet(int part, bool on) { Change(m_bExportSet.at(part), on); }
    [[nodiscard]] bool GetExportMeas(int app) const { return m_bExportMeas.at(app); }
    void SetExportMeas(int app, bool on) { Change(m_bExportMeas.at(app), on); }
    [[nodiscard]] bool GetPrintSet(int part) const { return m_bPrintSet.at(part); }
    void SetPrintSet(int part, bool on) { Change(m_bPrintSet.at(part), on); }
    [[nodiscard]] bool GetPrintMeas(int app) const { return m_bPrintMeas.at(app); }
    void SetPrintMeas(int app, bool on) { Change(m_bPrintMeas.at(app), on); }
    // True: to the USB stick; false: to the internal export folder.
    [[nodiscard]] bool GetExportUSB() const { return m_bExportUSB; }
    void SetExportUSB(bool on) { Change(m_bExportUSB, on); }
    // True: every test file; false: the current test.
    [[nodiscard]] bool GetExportAll() const { return m_bExportAll; }
    void SetExportAll(bool on) { Change(m_bExportAll, on); }
    // True: every tap and measurement; false: the current tap and the last measurement. Lives
    // for the run only: the user-settings file has no key for it.
    [[nodiscard]] bool GetPrintAllMeas() const { return m_bPrintAllMeas; }
    void SetPrintAllMeas(bool on) { Change(m_bPrintAllMeas, on); }
    [[nodiscard]] bool GetSound() const { return m_bSound; }
    void SetSound(bool on) { Change(m_bSound, on); }

    // The label of measuring-cable clamp 0, 1 or 2: B of set 1, B of set 2, A of set 2, or with
    // `alternate` C of set 1, C of set 2, N of set 2; empty for any other clamp.
    [[nodiscard]] std::wstring GetCableTerminalLabel(int clamp, bool alternate) const;
    // A of set 1, or with `alternate` N of set 1.
    [[nodiscard]] std::wstring GetCableEndLabel(bool alternate) const;

    // The defaults, then every key of the file that is present; loading never marks the
    // settings modified.
    void ReadKeyValues(const CKeyValueFile& file);
    // The keys the writer writes that the file lacks or holds a flag of no 0 or 1 for: a file
    // that lost lines or bytes, whose settings then took their defaults.
    [[nodiscard]] static std::vector<std::wstring> FindDamagedKeys(const CKeyValueFile& file);
    // Every key, in the order a new file lists them.
    void WriteKeyValues(CKeyValueFile& file) const;
    // The defaults, then the "Config" element of the older XML configuration.
    void ReadXml(XmlNode config);

private:
    // Calls visit(key, field) for every key of the user-settings file in the file's order.
    template <class Self, class Visit>
    static void ForEachKey(Self& self, Visit visit);

    void Change(bool& field, bool on);

    std::wstring m_strLanguage;
    std::wstring m_strVncProgram;
    std::array<std::array<std::wstring, kClamps>, kCableSets> m_strCableLabel;
    std::array<bool, kSettingsParts> m_bExportSet{};
    std::array<bool, kApplications> m_bExportMeas{};
    std::array<bool, kSettingsParts> m_bPrintSet{};
    std::array<bool, kApplications> m_bPrintMeas{};
    bool m_bExportUSB = true;
    bool m_bExportAll = true;
    bool m_bPrintAllMeas = true;
    bool m_bSound = true;
    std::array<std::wstring, kClassicLabels> m_strClassicLabel;
    bool m_bModified = false;
    std::array<std::wstring, kExtTempBoxes> m_strExtTempBox;
};
