#include "main/MainSoftKeys.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "apps/family/AppKeys.h"
#include "main/MainDlgIds.h"
#include "tests/main/MainPartTest.h"

namespace main_test {
namespace {

// A soft key as the operator sees it.
struct KeyLook {
    std::wstring text;
    uint16_t bitmap = 0;
    bool enabled = false;

    friend bool operator==(const KeyLook&, const KeyLook&) = default;
    friend std::ostream& operator<<(std::ostream& out, const KeyLook& k) {
        return out << std::string(k.text.begin(), k.text.end()) << " " << k.bitmap
                   << (k.enabled ? " on" : " off");
    }
};

struct FileKeyCase {
    std::string name;
    bool remote = false;
    KeyLook fileKey;
};

void PrintTo(const FileKeyCase& c, std::ostream* out) {
    *out << c.name;
}

class MainSoftKeysTest : public MainPartTest<CMainSoftKeys>,
                         public ::testing::WithParamInterface<FileKeyCase> {
protected:
    MainSoftKeysTest() {
        driver.Do([this] { part->LoadCaptions(); });
    }

    KeyLook Look(int key) {
        return driver.Read<KeyLook>([this, key] {
            CMyButton& button = Button(main_ids::SoftKeyId(key));
            return KeyLook{button.Text(), button.BitmapId(), button.IsEnabled()};
        });
    }
};

// Without an application in front the keys of the applications take no press, and the File
// key is the Local key while the remote control has the instrument.
TEST_P(MainSoftKeysTest, TheFileKeyIsTheLocalKeyUnderRemoteControl) {
    const FileKeyCase& c = GetParam();
    remote = c.remote;
    driver.Do([this] {
        part->ShowFileOrLocal();
        part->Update(nullptr);
    });
    EXPECT_EQ(Look(8), c.fileKey) << c.name;
    for (int key = 1; key <= 6; ++key) {
        EXPECT_FALSE(Look(key).enabled) << c.name << ": key " << key;
    }
    EXPECT_TRUE(Look(7).enabled) << c.name;
    // A remote request counts the key by what it shows.
    EXPECT_TRUE(driver.Read<bool>([this, &c] { return part->Shows(8, c.fileKey.bitmap); }))
        << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Control, MainSoftKeysTest,
    ::testing::Values(FileKeyCase{"local", false, {L"File", kKeyBmpFile, true}},
                      FileKeyCase{"remote", true, {L"Local", kKeyBmpLocal, true}}));

}  // namespace
}  // namespace main_test
