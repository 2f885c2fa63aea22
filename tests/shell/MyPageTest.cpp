/*
 * Checks how a container drives its pages: validating, storing and resetting them, passing
 * messages on, and showing or locking controls from mask tables. The test pages write the calls
 * they receive into one list through g_calls, so a test can compare their order across pages as
 * plain text. The fixture owns that list. The table tests add a real page in a window and change
 * and read its controls on the user-interface thread.
 */
#include "shell/MyPage.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "InstrumentUiTest.h"
#include "foundation/ui/WindowMessages.h"
#include "instrument/AppIds.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/core/Styles.h"
#include "platform/ui/resources/DialogTemplate.h"

namespace shell_test {
namespace {

// A page of the test's own with five labels.
constexpr int kPageId = 29900;
constexpr uint32_t kMyPageLabel = ui::style::kChild | ui::style::kVisible;
constexpr ui::ControlTemplate kPageControls[] = {
    {29901, "Static", kMyPageLabel, 0, L"one", {0, 0, 100, 20}},
    {29902, "Static", kMyPageLabel, 0, L"two", {0, 20, 100, 40}},
    {29903, "Static", kMyPageLabel, 0, L"three", {0, 40, 100, 60}},
    {29904, "Static", kMyPageLabel, 0, L"four", {0, 60, 100, 80}},
    {29905, "Static", kMyPageLabel, 0, L"five", {0, 80, 100, 100}},
};
constexpr ui::DialogTemplate kPageTemplate{kPageId, ui::style::kChild, 0, {0, 40, 780, 400},
                                           L"",     kPageControls};

// What a container asked of a page, in order across all pages.
std::vector<std::string>* g_calls = nullptr;

// Records what it is asked and answers Validate with the value given at construction. The
// using-declarations let the tests call the two table functions from outside the class.
class TestPage final : public CMyPage {
public:
    TestPage(ui::WindowSystem& system, std::string name, bool accepts)
        : CMyPage(system, kPageId), m_name(std::move(name)), m_accepts(accepts) {}

    void LoadFromData() override { Note("load"); }
    void StoreToData() override { Note("store"); }
    bool Validate() override {
        Note("validate");
        return m_accepts;
    }
    void ResetControls() override { Note("reset"); }
    intptr_t OnNewTest(uintptr_t w, intptr_t l) override { return Notified("new test", w, l); }
    intptr_t OnDutChanged(uintptr_t w, intptr_t l) override { return Notified("dut", w, l); }
    intptr_t OnDataChanged(uintptr_t w, intptr_t l) override { return Notified("data", w, l); }

    using CMyPage::LockControlsWithResults;
    using CMyPage::ShowControlsByMask;

private:
    void Note(const std::string& what) { g_calls->push_back(m_name + " " + what); }
    // Builds entries such as "p1 dut 3,7", so a swapped or lost parameter shows in the comparison.
    // The answer 1 differs from the base handlers' 0.
    intptr_t Notified(const std::string& what, uintptr_t w, intptr_t l) {
        Note(what + " " + std::to_string(w) + "," + std::to_string(l));
        return 1;
    }

    std::string m_name;
    bool m_accepts;
};

class MyPageTest : public InstrumentUiTest {
protected:
    // Note writes straight through g_calls, so a test page may be called only while a fixture
    // lives.
    MyPageTest() { g_calls = &calls; }
    ~MyPageTest() override { g_calls = nullptr; }

    std::vector<std::string> calls;
};

TEST_F(MyPageTest, TheFirstRefusingPageStopsTheValidationAndNothingIsStored) {
    TestPage p1(ui.System(), "p1", true);
    TestPage p2(ui.System(), "p2", false);
    TestPage p4(ui.System(), "p4", false);
    TestPage p5(ui.System(), "p5", true);
    // Page slot 3 is empty.
    const std::array<CMyPage*, 5> pages = {&p1, &p2, nullptr, &p4, &p5};
    // The index counts from zero, so 1 is p2. p4 would refuse too, but the search has ended by
    // then and neither p4 nor p5 leaves an entry.
    EXPECT_EQ(FindRefusingPage(pages), std::optional<std::size_t>{1});
    EXPECT_EQ(calls, (std::vector<std::string>{"p1 validate", "p2 validate"}));
}

TEST_F(MyPageTest, AcceptedPagesAreStoredResetAndToldInTabOrderSkippingEmptySlots) {
    TestPage p1(ui.System(), "p1", true);
    TestPage p3(ui.System(), "p3", true);
    const std::array<CMyPage*, 3> pages = {&p1, nullptr, &p3};
    EXPECT_EQ(FindRefusingPage(pages), std::nullopt);
    StoreAllPages(pages);
    ResetAllPages(pages);
    // WM_TAP_CHANGED is forwarded like the others but leaves no entry: two pages and three
    // recorded messages give the last six entries.
    for (const uint32_t id : {WM_NEW_TEST, WM_DUT_CHANGED, WM_DATA_CHANGED, WM_TAP_CHANGED}) {
        ForwardToPages(pages, {{}, id, 3, 7});
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"p1 validate", "p3 validate", "p1 store", "p3 store",
                                               "p1 reset", "p3 reset", "p1 new test 3,7",
                                               "p3 new test 3,7", "p1 dut 3,7", "p3 dut 3,7",
                                               "p1 data 3,7", "p3 data 3,7"}));
}

TEST_F(MyPageTest, APageOfDefaultsAcceptsAndChangesNothing) {
    CMyPage page(ui.System(), kPageId);
    const std::array<CMyPage*, 1> pages = {&page};
    driver.Do([] { theSetupData->SetAllTapsFrom(4); });
    // Read after the setup change, so that change is not counted against the page; the flag must
    // keep whichever value it has here.
    const bool modified = driver.Read<bool>([] { return theDutData->m_bModified != 0; });
    EXPECT_EQ(FindRefusingPage(pages), std::nullopt);
    StoreAllPages(pages);
    ResetAllPages(pages);
    EXPECT_EQ(page.OnNewTest(6, 0), 0);
    EXPECT_EQ(page.OnDutChanged(2, 0), 0);
    EXPECT_EQ(page.OnDataChanged(1, -1), 0);
    EXPECT_EQ(driver.Read<bool>([] { return theDutData->m_bModified != 0; }), modified);
    EXPECT_EQ(driver.Read<int>([] { return theSetupData->GetAllTapsFrom(); }), 4);
}

class MyPageTablesTest : public MyPageTest {
protected:
    // The template is registered first because the page names it by id, and the container is
    // created before the page that becomes its child.
    MyPageTablesTest() {
        ui.Run([this] {
            EXPECT_TRUE(ui.System().Resources().Add(kPageTemplate).ok());
            EXPECT_TRUE(
                container
                    .Create(ui.System(), {.rect = {10, 10, 790, 470}, .style = ui::style::kVisible})
                    .ok());
            page.emplace(ui.System(), "page", true);
            EXPECT_TRUE(page->Create(&container).ok());
        });
    }
    // Takes the page down before its parent, on the thread that made them; the members' own
    // destructors would run on the test's thread.
    ~MyPageTablesTest() override {
        ui.Run([this] {
            page.reset();
            container.Destroy();
        });
    }

    // Gives one character per label from 29901 up, so "11001" means the third and fourth are
    // hidden. All five ids must exist on the page, as each lookup is used directly.
    std::string Shown() {
        return driver.Read<std::string>([this] {
            std::string shown;
            for (int id = 29901; id <= 29905; ++id) {
                shown += page->FindDescendant(id)->IsShown() ? '1' : '0';
            }
            return shown;
        });
    }
    std::string Enabled() {
        return driver.Read<std::string>([this] {
            std::string enabled;
            for (int id = 29901; id <= 29905; ++id) {
                enabled += page->FindDescendant(id)->IsEnabled() ? '1' : '0';
            }
            return enabled;
        });
    }

    ui::Window container;          // UI thread
    std::optional<TestPage> page;  // UI thread
};

TEST_F(MyPageTablesTest, ControlsShowForTheApplicationsOfTheirMask) {
    // Bit n for application n; the page shows application 0, 1 and 2 alike (mask 7).
    static constexpr CMyPage::CtrlMask kVisibility[] = {
        {29901, 0x001}, {29902, 0x007}, {29903, 0x0B8}, {29904, 0x100}, {29999, 0x1FF}};
    struct Case {
        uint32_t visibleMask;
        std::string shown;
    };
    // Control 29905 is not in the table and keeps showing.
    const Case cases[] = {{7, "11001"},
                          {1u << APP_TR, "00101"},
                          {1u << APP_SCI, "00011"},
                          {1u << APP_MB, "00001"},
                          {7, "11001"}};
    // With mask 7, 0x001 and 0x007 share a bit with it and show, while 0x0B8 and 0x100 share none
    // and hide. The cases reuse one page, so the closing 7 checks that hidden controls come back.
    // Entry 29999 has no control on the page and must not disturb the others.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.visibleMask);
        driver.Do([&] { page->ShowControlsByMask(kVisibility, c.visibleMask); });
        EXPECT_EQ(Shown(), c.shown);
    }
}

TEST_F(MyPageTablesTest, ControlsLockWhileResultsOfTheirApplicationsArePresent) {
    // Result bits: 1 resistance, 8 turns ratio, 64 short-circuit impedance; 91 the five that
    // use the windings' connection.
    static constexpr CMyPage::CtrlMask kLocks[] = {
        {29901, 91}, {29902, 72}, {29903, 64}, {29904, 32}};
    struct Case {
        const char* name;
        std::vector<int> apps;
        std::string enabled;
    };
    // A control locks when its mask shares a bit with the results present. Turns ratio is 8: 91
    // (64+16+8+2+1) and 72 (64+8) contain it, 64 and 32 do not, hence "00111". These bits are not
    // application numbers: short-circuit impedance is bit 6 here but bit 8 in the visibility
    // table.
    const Case cases[] = {
        {"no results", {}, "11111"},
        {"turns ratio", {APP_TR}, "00111"},
        {"magnetic balance", {APP_MB}, "11101"},
        {"short-circuit impedance and resistance", {APP_SCI, APP_RES}, "00011"},
        {"vector group only", {APP_VGD}, "11111"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        driver.Do([&] {
            // The status carries over between cases, so results left from the previous one would
            // keep controls locked.
            for (int app = 0; app < APP_COUNT; ++app) {
                theMeasStatus->SetDataPresent(app, false);
            }
            for (int app : c.apps) {
                theMeasStatus->SetDataPresent(app, true);
            }
            // This call must unlock as well as lock: the last case expects all five enabled right
            // after one that locked three.
            page->LockControlsWithResults(kLocks);
        });
        EXPECT_EQ(Enabled(), c.enabled);
    }
}

}  // namespace
}  // namespace shell_test
