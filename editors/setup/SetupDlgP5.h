#pragma once

#include <array>
#include <string>

#include "editors/setup/SetupP5Ids.h"
#include "editors/setup/SetupPages.h"
#include "foundation/ui/MyButton.h"
#include "platform/base/HostServices.h"

// The page Miscellaneous, present for every application: what belongs to the instrument rather
// than to a measurement - the warning sound, the board's network settings (kept in the program's
// registry store; the host's network is never touched), the device information, and the
// factory defaults, date and time, firmware and language-file update and the user language.
class CSetupDlgP5 final : public CSetupPage {
public:
    static constexpr int kDialogId = setup_p5_ids::kDialog;

    CSetupDlgP5(ui::WindowSystem& system, CSetupDlg& owner);

    void LoadFromData() override;
    // With DHCP off the addresses must make a working setting; a refusal names the field.
    [[nodiscard]] bool Validate() override;
    void StoreToData() override;
    intptr_t OnNewTest(uintptr_t wParam, intptr_t lParam) override;
    void SetReadOnly() override;

protected:
    bool OnInitDialog() override;
    void OnCommand(int controlId, int code, ui::WindowId from) override;
    ui::CtlColor OnCtlColor(ui::Dc& dc, ui::Window& control) override;

private:
    void LayoutControls();
    [[nodiscard]] plat::NetworkSettings TypedNetwork() const;
    void UpdateAddressControls();
    void ShowAddresses(const plat::NetworkSettings& settings);
    void OnDhcp();
    void EditIpAddress(int editId);
    void OnLoadFactoryDefaults();
    void OnUpdate();
    void FirmwareUpdate();
    void CopyLanguageFiles();
    void OnChangeLanguage();

    CMyButton m_btnNetwork;
    CMyButton m_btnFactoryDefaults;
    CMyButton m_btnDateTime;
    CMyButton m_btnUpdate;
    CMyButton m_btnLanguage;
    CMyButton m_btnSelfCheck;
    CMyButton m_btnServiceLogin;
    // The network values as the registry store held them at the last load.
    plat::NetworkSettings m_registry;
    // The static addresses shown while DHCP is off.
    plat::NetworkSettings m_static;
    // The device information formats, after translation.
    std::array<std::wstring, 6> m_strInfoFormats;
};
