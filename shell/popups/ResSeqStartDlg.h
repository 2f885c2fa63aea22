#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "foundation/ui/MyButton.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/core/Dialog.h"
#include "shell/popups/ResSeqStartIds.h"

namespace ui {
class WindowSystem;
}

// The pop-up a tap sequence shows before it measures at a tap of the tap-control winding. It
// works in one of two ways, by the settings record:
// - a tap changer moved by hand: it asks the operator to set the requested tap, blinks the
//   tap-change signalling output and an animated picture, and goes on when the operator presses
//   Continue or the tap changer reports the end of its step on the instrument's feedback input
//   (the measurement system's core flag);
// - a tap changer the instrument operates: it asks the operator to confirm the tap the
//   instrument has recorded for the winding, or to correct it by touching it. Continue is
//   refused (the tap turns red) while no tap is recorded.
// Cancel, and a switch between remote and local operation, stop the sequence. Minimize folds
// the pop-up into a bar over the soft keys that still continues and cancels. The signalling
// output is off after every run.
class CResSeqStartDlg : public ui::Dialog {
public:
    static constexpr int kDialogId = res_seq_start_ids::kDialog;

    explicit CResSeqStartDlg(ui::WindowSystem& system);

    // Asks for tap `tap` (an index of the definition); true when the sequence may measure there.
    [[nodiscard]] bool RunForTap(int tap);

protected:
    bool OnInitDialog() override;
    void OnDestroy() override;
    void OnTimer(uintptr_t id) override;
    void OnCommand(int controlId, int code, ui::WindowId from) override;
    void OnLButtonDown(ui::Point p) override;
    ui::CtlColor OnCtlColor(ui::Dc& dc, ui::Window& control) override;
    void OnPaint(ui::Dc& dc) override;

private:
    [[nodiscard]] bool IsInstrumentOperated() const;
    [[nodiscard]] int Winding() const;
    void LayoutControls();
    void ShowTapTexts();
    void UpdateHint();
    void SetRedFlag(bool on);
    void OnBnClickedContinue();
    void OnBnClickedMinimize();
    void OnClickedTapPosition();

    int m_nRequestedTap = 0;
    bool m_bRedFlag = false;
    int m_nBlinkCounter = 0;
    bool m_bBlinkState = false;
    int m_nPictureIndex = 0;
    // "Tap Position Confirmation" (by hand) and "Tap Position Synchronisation" (instrument).
    std::array<std::wstring, 2> m_strCaptions;

    CMyButton m_btnContinue;
    CMyButton m_btnCancel;
    CMyButton m_btnMinimize;
    ui::Static m_stOnWinding;
    ui::Static m_stWinding;
    ui::Static m_stPrompt;
    ui::Static m_stTapPosition;
    ui::Static m_stPicture;
    ui::Static m_stHint;
};
