#include "editors/files/FileDlg.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "foundation/ui/DialogResult.h"
#include "foundation/ui/WindowMessages.h"
#include "platform/ui/core/WindowSystem.h"

namespace {

// By command number less one: the button's control and its picture. Delete came last to the
// template, after Export and Print had their ids.
struct CommandButton {
    int id;
    uint16_t bitmap;
};
constexpr std::array<CommandButton, CFileDlg::kCommands> kButtons = {{
    {file_ids::kNew, 2228},
    {file_ids::kNewFromActual, 2229},
    {file_ids::kLoad, 2230},
    {file_ids::kSave, 2231},
    {file_ids::kSaveAs, 2231},
    {file_ids::kDelete, 2277},
    {file_ids::kExport, 2232},
    {file_ids::kPrint, 2233},
}};

constexpr auto kButtonIds = ButtonIdsOf(kButtons);

constexpr ui::Size kMenuSize{216, 413};
constexpr ui::Size kButtonSize{210, 50};
constexpr int kButtonMargin = 2;
constexpr int kButtonPitch = 51;
constexpr int kBitmapMargin = 8;
// The longest command, "New based on Actual", fits beside its picture only in the smaller
// button font.
constexpr uint32_t kButtonFont = 2;

}  // namespace

CFileDlg::CFileDlg(ui::WindowSystem& system) : CPickerDlg(system, kDialogId, kButtonIds) {}

bool CFileDlg::Run(const ui::Window& anchor) {
    m_pAnchor = &anchor;
    return RunModal() == IDOK;
}

bool CFileDlg::OnInitDialog() {
    CPickerDlg::OnInitDialog();
    SetButtonCount(kCommands);
    PlaceButtons();
    return true;
}

void CFileDlg::PlaceButtons() {
    const ui::Rect anchor = m_pAnchor != nullptr ? m_pAnchor->ScreenRect() : ui::Rect{};
    const int x = anchor.right - kMenuSize.cx;
    const int y = anchor.top - kMenuSize.cy;
    Move({x, y, x + kMenuSize.cx, y + kMenuSize.cy});
    for (int i = 0; i < kCommands; ++i) {
        ButtonAt(i).Setup(kButtonMargin, kButtonMargin + kButtonPitch * i, kButtonSize.cx,
                          kButtonSize.cy, 1, 0, 0, kButtonFont, 0, 0,
                          kButtons.at(static_cast<size_t>(i)).bitmap, 2, kBitmapMargin,
                          kBitmapMargin, 0);
    }
}

void CFileDlg::OnChoose(int index) {
    System()->Broadcast(WM_FILE_COMMAND, static_cast<uintptr_t>(index + 1), 0);
    End(IDOK);
}
