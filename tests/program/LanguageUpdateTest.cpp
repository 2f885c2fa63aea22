// An old-format language file found at start-up: the main dialog offers its update, which
// converts it under the name the operator confirms.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "editors/files/LangUpdateIds.h"
#include "foundation/LangTable.h"
#include "foundation/ui/MsgDlgIds.h"
#include "platform/ui/testing/TestDriver.h"
#include "tests/foundation/ui/FoundationUiFixture.h"
#include "tests/platform/base/FilesTestSupport.h"
#include "tests/program/MainDlgFixture.h"
#include "tests/program/TestProgram.h"

namespace {

namespace fs = std::filesystem;
using foundation_ui_test::LanguageFile;
using program_test::TestProgram;

TEST(LanguageUpdate, TheMainDialogOffersAnOldLanguageFileForUpdateAtStart) {
    // The file has to be in the data root before the program starts, because the offer is made at
    // start-up; `prepare` gets the host path of that root, so the folders are made here first.
    TestProgram program({.prepare = [](const fs::path& root) {
        fs::create_directories(root / "program" / "Languages");
        plat::test::PutFile(root / "program" / "Languages" / "testset_DE.lan",
                            LanguageFile(L"3183=VORSICHT\r\n"));
    }});
    ASSERT_TRUE(program.IsRunning());
    ui::TestDriver& d = program.Driver();
    const ui::WindowId update = d.FindTop(lang_update_ids::kDialog);
    // Fatal on failure, since every later step clicks in this window.
    ASSERT_TRUE(update) << "no update offered";
    const fs::path shot = fs::current_path() / "artefacts" / "language-update-at-start.png";
    fs::create_directories(shot.parent_path());
    EXPECT_TRUE(d.Screenshot(shot).ok());

    // Nothing is typed before the click, so the name the dialog proposes stands. The message box
    // is read before it is answered, and the update dialog must be gone after the answer.
    d.Click(d.Ctl(update, lang_update_ids::kUpdate));
    const ui::WindowId box = d.FindTop(msg_dlg_ids::kDialog);
    ASSERT_TRUE(box);
    EXPECT_EQ(d.Text(d.Ctl(box, msg_dlg_ids::kText)), L"Update Done !");
    d.Answer(msg_dlg_ids::kButton1);
    EXPECT_FALSE(d.FindTop(lang_update_ids::kDialog));
    // Checks the result in the file, not only in the dialogs: under the unchanged name, given as
    // the program's own path and not the host's, the language name reads as German.
    EXPECT_EQ(d.Read<std::wstring>([] {
        return CLangTable::ReadLanguageName(L"\\Program\\Languages\\testset_DE.lan");
    }),
              L"German");
}

}  // namespace
