#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "foundation/MyBinFile.h"
#include "foundation/XmlRead.h"
#include "fuzz/FuzzRoot.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/SetupData.h"
#include "testrecord/UserSettings.h"

// Input: a settings block of a test file, or an older XML configuration or test. The block must
// either load or leave the record exactly as it was; what loads must write and load again to the
// same bytes, and every derived value and text must be computable from it. Writing syncs the
// disk, so only inputs whose size is a multiple of 8 take the written round. The input is also
// offered to both XML importers.

namespace {

using fuzz::FuzzRoot;
using fuzz::Require;

constexpr const wchar_t* kInPath = L"\\SDCard\\in.dat";
constexpr const wchar_t* kOutPath = L"\\SDCard\\out.dat";

bool ReadBlock(CSetupData& record, const wchar_t* path) {
    CMyBinFile file;
    Require(file.OpenRead(path, nullptr));
    return record.Read(file);
}

std::string WriteBlock(const FuzzRoot& root, const CSetupData& record) {
    CMyBinFile file;
    Require(file.OpenWrite(kOutPath, nullptr));
    Require(record.Write(file));
    file.Close();
    return root.Get("card/out.dat");
}

void UseEverything(CSetupData& record) {
    (void)record.GetStep1Seconds();
    (void)record.GetStep2Seconds();
    (void)record.FormatDemagCurrent();
    (void)record.FormatSetting(SettingId::ImbalanceThreshold);
    (void)record.FormatTempRef(true, true);
    (void)record.FormatFrequency();
    (void)record.HasActiveSensorAt(record.GetSensor(3, 7).Position);
    (void)record.GetSensorPositionName(1, 1);
    (void)record.IsTapControlWindingValid();
    record.InitTapRange();
    for (int winding = 0; winding < CSetupData::kWindings; ++winding) {
        (void)record.GetWindingConnection(winding);
        (void)record.FormatSetting(SettingId::Current, winding);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const FuzzRoot root("fuzz-settings-record");
    static const bool constructed = [] {
        ConstructDataGlobals();
        return true;
    }();
    (void)constructed;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    root.Put("card/in.dat", bytes);

    CSetupData record;
    record.SetVoltage(1.0f);
    const bool roundTrip = size % 8 == 0;
    const std::string before = roundTrip ? WriteBlock(root, record) : std::string();
    if (ReadBlock(record, kInPath)) {
        UseEverything(record);
        if (roundTrip) {
            const std::string written = WriteBlock(root, record);
            CSetupData again;
            Require(ReadBlock(again, kOutPath));
            Require(WriteBlock(root, again) == written);
        }
    } else {
        Require(record.GetModified() == 1);
        Require(!roundTrip || WriteBlock(root, record) == before);
    }

    if (XmlInit()) {
        if (g_pXmlDoc->LoadBytes(bytes)) {
            const XmlNode top = g_pXmlDoc->GetDocumentElement();
            CSetupData imported;
            imported.ReadXml(top, *theDutData, size % 2 == 0);
            UseEverything(imported);
            XmlNode config;
            XmlGetOrCreateChild(top, L"Config", config);
            CUserSettings settings;
            settings.ReadXml(config);
        }
        XmlUninit();
    }
    return 0;
}
