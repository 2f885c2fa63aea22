#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/KeyValueFile.h"
#include "foundation/XmlRead.h"
#include "fuzz/FuzzRoot.h"
#include "testrecord/UserSettings.h"

// Input: the user-settings file beside the program, or an older XML configuration. Reading
// either never marks the settings modified; what the settings then write reads back to the
// same settings, and the file they write once is written again unchanged.

namespace {

using fuzz::FuzzRoot;
using fuzz::Require;

constexpr const wchar_t* kInPath = L"\\Program\\testset.cfg";
constexpr const wchar_t* kOutPath = L"\\Program\\out.cfg";

// Everything the settings file holds, as texts.
std::vector<std::wstring> Snapshot(const CUserSettings& s) {
    std::vector<std::wstring> values{s.GetLanguage(), s.GetVncProgram(), s.GetCableEndLabel(false),
                                     s.GetCableEndLabel(true)};
    const auto flag = [&values](bool on) { values.emplace_back(on ? L"1" : L"0"); };
    for (int part = 0; part < CUserSettings::kSettingsParts; ++part) {
        flag(s.GetExportSet(part));
        flag(s.GetPrintSet(part));
    }
    for (int app = 0; app < CUserSettings::kApplications; ++app) {
        flag(s.GetExportMeas(app));
        flag(s.GetPrintMeas(app));
    }
    flag(s.GetExportUSB());
    flag(s.GetExportAll());
    flag(s.GetSound());
    for (int i = 0; i < CUserSettings::kClassicLabels; ++i) {
        values.push_back(s.GetClassicLabel(i));
    }
    for (int i = 0; i < CUserSettings::kExtTempBoxes; ++i) {
        values.push_back(s.GetExtTempBox(i));
    }
    for (int clamp = 0; clamp < 3; ++clamp) {
        values.push_back(s.GetCableTerminalLabel(clamp, false));
        values.push_back(s.GetCableTerminalLabel(clamp, true));
    }
    return values;
}

// Writes the settings to a new file and reads them back into `read`; gives the file's bytes.
std::string WriteAndRead(const FuzzRoot& root, const CUserSettings& settings, CUserSettings& read) {
    CKeyValueFile out(kOutPath);
    settings.WriteKeyValues(out);
    Require(out.Save(KeyValueEncoding::Unicode));
    CKeyValueFile in(kOutPath);
    Require(in.Load());
    read.ReadKeyValues(in);
    Require(!read.IsModified());
    return root.Get("program/out.cfg");
}

// Settings read from a file they wrote are a fixed point: they read back the same from the
// file they write, and write the same file again. (A text with a line break or blanks around
// it gets there after one round: the file holds blanks in its place, and trims.)
void CheckRoundTrip(const FuzzRoot& root, const CUserSettings& settings) {
    CUserSettings once;
    (void)WriteAndRead(root, settings, once);
    CUserSettings twice;
    const std::string bytes = WriteAndRead(root, once, twice);
    Require(Snapshot(twice) == Snapshot(once));
    CUserSettings thrice;
    Require(WriteAndRead(root, twice, thrice) == bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const FuzzRoot root("fuzz-user-settings");
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    root.Put("program/testset.cfg", input);

    CKeyValueFile file(kInPath);
    Require(file.Load());
    CUserSettings settings;
    settings.ReadKeyValues(file);
    Require(!settings.IsModified());
    CUserSettings read;
    (void)WriteAndRead(root, settings, read);
    Require(Snapshot(read) == Snapshot(settings));
    CheckRoundTrip(root, settings);

    if (XmlInit()) {
        if (g_pXmlDoc->LoadBytes(input)) {
            CUserSettings imported;
            imported.ReadXml(g_pXmlDoc->GetDocumentElement());
            Require(!imported.IsModified());
            CheckRoundTrip(root, imported);
        }
        XmlUninit();
    }
    return 0;
}
