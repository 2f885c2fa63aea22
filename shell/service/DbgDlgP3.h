#pragma once

#include <string_view>

#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Edit.h"
#include "platform/ui/core/Dialog.h"
#include "shell/service/DbgIds.h"

namespace ui {
class WindowSystem;
}

// The service window's service page: the board's configuration commands and, behind the access
// code, the turns ratio calibration and its saving into config.ini. The board commands go to
// the host and the registry store through the platform, which by default only record them;
// each says when it failed, and the factory reset asks first. User-interface thread only.
class CDbgDlgP3 : public ui::Dialog {
public:
    static constexpr int kDialogId = dbg_ids::kServicePage;

    explicit CDbgDlgP3(ui::WindowSystem& system);

    // Unlocks the turns ratio group for the rest of the run when the field holds the access
    // code, in any letter case; otherwise nothing happens.
    void Unlock();
    void Calibrate();
    void SaveIni();

    void FactoryReset();
    void TouchCalibration();
    void SaveRegistry();
    void SetRegistryKeys();
    void SetKeyboardInput();

protected:
    bool OnInitDialog() override;
    void OnCommand(int controlId, int code, ui::WindowId from) override;
    // The board's commands beside the access code where the page is wide enough, else under
    // it: the page's edge cuts none of their captions.
    void OnSize(ui::Size client) override;

private:
    void ShowControls();
    // The code on the on-screen keyboard: the instrument has no other.
    void EnterCode();
    // "Reboot to take effect !" once the registry store and the board's registry are saved;
    // the first failure otherwise.
    void SaveAndAskForReboot();
    void ReportFailure(std::wstring_view failure);

    ui::Edit m_edCode;
    ui::Button m_btnUnlock;
    ui::Button m_grpRatio;
    ui::Button m_btnCalibrate;
    ui::Button m_btnSaveIni;
    ui::Button m_chkCalibrated;
    ui::Button m_chkSaved;
    bool m_bUnlocked = false;
};
