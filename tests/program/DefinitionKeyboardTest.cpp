// The text keyboard over a field of the definition dialog, touched as the operator does: its OK
// and Cancel answer for that field alone, and the definition stays open, also once a long press
// would have come, until its own OK stores every page.
#include <gtest/gtest.h>

#include <string>

#include "editors/dut/DutIds.h"
#include "main/MainDlgIds.h"
#include "platform/ui/controls/TabControl.h"
#include "shell/popups/KeyboardIds.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/DutData.h"
#include "tests/program/MainDlgFixture.h"

namespace {

using program_test::MainDlgTest;

// Beyond the time a held pen takes to become a long press.
constexpr int64_t kPastLongPressMs = 1000;

struct FieldCase {
    const char* name;
    int page;
    int field;
    std::wstring typed;
};
const FieldCase kFields[] = {
    {"Type page, Serial No.", 0, 20303, L"4711"},
    {"Notes page", 4, 20701, L"oil sample taken"},
};

class DefinitionKeyboardTest : public MainDlgTest {
protected:
    ui::WindowId Dut(int id) { return d.Ctl(d.Top(dut_ids::kDialog), id); }
    void TouchTab(int index) {
        const ui::WindowId tabs = Dut(dut_ids::kTab);
        d.ClickAt(d.Read<ui::Point>([&] {
            const auto* t =
                static_cast<const ui::TabControl*>(m_program.Root().Windows().Find(tabs));
            const ui::Rect r = t->ClientToScreen(t->ItemRect(index));
            return ui::Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        }));
    }
    // Touches the field, types on the open keyboard and closes it with `button`.
    void EditOnKeyboard(int field, const std::wstring& typed, int button) {
        d.Click(Dut(field));
        ASSERT_TRUE(d.FindTop(keyboard_ids::kDialog));
        d.Type(typed);
        d.Click(d.Ctl(d.Top(keyboard_ids::kDialog), button));
        d.Advance(kPastLongPressMs);
        EXPECT_FALSE(d.FindTop(keyboard_ids::kDialog));
    }
};

TEST_F(DefinitionKeyboardTest, ItsOkAndCancelAnswerForTheFieldAloneAndTheDialogStaysOpen) {
    d.Click(Ctl(main_ids::kDefinitionButton));
    ASSERT_TRUE(d.FindTop(dut_ids::kDialog));
    for (const FieldCase& c : kFields) {
        SCOPED_TRACE(c.name);
        TouchTab(c.page);
        const std::wstring before = d.Text(Dut(c.field));
        EditOnKeyboard(c.field, L"dropped", keyboard_ids::kCancel);
        ASSERT_TRUE(d.FindTop(dut_ids::kDialog)) << "Cancel on the keyboard";
        EXPECT_EQ(d.Text(Dut(c.field)), before);
        EditOnKeyboard(c.field, c.typed, keyboard_ids::kOk);
        ASSERT_TRUE(d.FindTop(dut_ids::kDialog)) << "OK on the keyboard";
        EXPECT_EQ(d.Text(Dut(c.field)), before + c.typed);
    }
    EXPECT_EQ(d.Read<std::wstring>([] { return theDutData->GetSerialNumber(); }), L"")
        << "nothing is stored before the definition's own OK";
    d.Click(Dut(dut_ids::kOk));
    EXPECT_FALSE(d.FindTop(dut_ids::kDialog));
    EXPECT_EQ(d.Read<std::wstring>([] { return theDutData->GetSerialNumber(); }), kFields[0].typed);
    EXPECT_EQ(d.Read<std::wstring>([] { return theDutData->GetNotes(); }), kFields[1].typed);
}

}  // namespace
