/*
 * Fills a settings page from the user settings, the network store and the measuring system, and
 * writes back only the sound switch and the network values. Two network copies carry the state:
 * m_registry is what typed values are compared with, and m_static keeps the static addresses while
 * DHCP takes over their fields. LoadFromData sets both, so it has to run before StoreToData or
 * UpdateAddressControls. The command buttons do not wait for StoreToData: they act at once and
 * tell the rest of the program through broadcasts.
 */
#include "editors/setup/SetupDlgP5.h"

#include <algorithm>

#include "editors/EditorTexts.h"
#include "editors/files/DeviceFiles.h"
#include "editors/files/FileMgr.h"
#include "editors/setup/DateTimeDlg.h"
#include "editors/setup/SetupDlg.h"
#include "editors/setup/SetupP5Ids.h"
#include "foundation/BoardServices.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/LangTable.h"
#include "foundation/LangText.h"
#include "foundation/TextUtil.h"
#include "foundation/ui/DialogHelpers.h"
#include "foundation/ui/MsgDlg.h"
#include "foundation/ui/UiGlobals.h"
#include "foundation/ui/WindowMessages.h"
#include "instrument/meas/InstrumentGlobals.h"
#include "platform/base/Format.h"
#include "platform/base/NoCase.h"
#include "platform/ui/base/MessageIds.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/core/WindowSystem.h"
#include "shell/ProgramState.h"
#include "shell/popups/ItemSltn2Dlg.h"
#include "shell/popups/KeyboardNrDlg.h"
#include "testrecord/DataGlobals.h"

namespace {

// Serial number, firmware, hardware, FPGA, calibration, MAC.
constexpr std::array<int, 6> kInfo = {21609, 21610, 21611, 21612, 21613, 21625};

// Ids into the language table. Texts passed through Sprintf are formats, so a translation has to
// suit the arguments given at the call: the newer and older firmware texts get the running and the
// found version, the same-version text gets only one.
constexpr unsigned kTextNoLanguageFile = 3023;
constexpr unsigned kTextLoadDefaults = 3227;
constexpr unsigned kTextNoUpdateFile = 3229;
constexpr unsigned kTextNewerFirmware = 3231;
constexpr unsigned kTextOlderFirmware = 3234;
constexpr unsigned kTextSameFirmware = 3235;
constexpr unsigned kTextUpdateChoices = 3242;
constexpr unsigned kTextLanguageFilesFound = 3243;
constexpr unsigned kTextNoLanguageFileOnStick = 3244;
constexpr unsigned kTextLanguageFilesCopied = 3245;
constexpr unsigned kTextCopyError = 3246;
constexpr unsigned kTextInvalidIp = 3701;
constexpr unsigned kTextInvalidMask = 3702;
constexpr unsigned kTextInvalidGateway = 3703;
constexpr unsigned kTextUpdateNotRecorded = 3705;

// Sent as the first parameter of WM_NEW_TEST after a factory reset. OnNewTest of this page ignores
// it.
constexpr int kNewTestFactoryDefaults = 5;
// Limits both the copy from the stick and the language list. English counts in the list, so at
// most 49 files can be offered there, while the copy takes up to 50.
constexpr size_t kMaxLanguages = 50;
constexpr std::wstring_view kLanguageFilePattern = L"*.lan";
constexpr std::wstring_view kUpdaterName = L"AppUpdate.exe";

constexpr ui::Colorref kProductColor = ui::Rgb(0, 0, 255);

// The first differing word decides, most significant first.
int CompareVersions(const FileVersionWords& a, const FileVersionWords& b) {
    // With words 1, 2, 0 against 1, 1, 9 the first pair is equal and the second gives 1; the third
    // is not looked at. The sign tells how a stands to b, and 0 means that all words agree.
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) {
            return a[i] < b[i] ? -1 : 1;
        }
    }
    return 0;
}

// The four bits of an address, or nothing.
bool ParseAddress(std::wstring_view text, uint32_t& address) {
    // The check has to come first: the loop below relies on four parts separated by dots, and
    // std::stoul throws on a part without digits. On refusal the caller's address keeps its old
    // value.
    if (!IsValidIPv4(text)) {
        return false;
    }
    address = 0;
    size_t start = 0;
    for (int part = 0; part < 4; ++part) {
        const size_t dot = text.find(L'.', start);
        address = (address << 8) |
                  static_cast<uint32_t>(std::stoul(std::wstring(text.substr(start, dot - start))));
        start = dot + 1;
    }
    return true;
}

}  // namespace

CSetupDlgP5::CSetupDlgP5(ui::WindowSystem& system, CSetupDlg& owner)
    : CSetupPage(system, kDialogId, owner) {
    // The members are tied to their ids here because LayoutControls later calls Setup on them
    // directly instead of looking them up.
    Bind(setup_p5_ids::kNetworkButton, m_btnNetwork);
    Bind(setup_p5_ids::kFactoryDefaults, m_btnFactoryDefaults);
    Bind(setup_p5_ids::kDateTime, m_btnDateTime);
    Bind(setup_p5_ids::kUpdate, m_btnUpdate);
    Bind(setup_p5_ids::kLanguage, m_btnLanguage);
    Bind(setup_p5_ids::kSelfCheck, m_btnSelfCheck);
    Bind(setup_p5_ids::kServiceLogin, m_btnServiceLogin);
    OpenOnLongPress({setup_p5_ids::kIp, setup_p5_ids::kMask, setup_p5_ids::kGateway}, {});
}

bool CSetupDlgP5::OnInitDialog() {
    SetPopupStyle(*this);
    TranslateDialog(kDialogId, *this);
    // The translated captions serve as formats and have to be taken before LoadFromData, which
    // writes the finished text into the same controls. Read any later, they would hold values in
    // place of the placeholders.
    for (size_t i = 0; i < kInfo.size(); ++i) {
        m_strInfoFormats[i] = CtlText(kInfo[i]);
    }
    LayoutControls();
    LoadFromData();
    return false;
}

void CSetupDlgP5::LayoutControls() {
    SetFontOf({setup_p5_ids::kSound, 21602, setup_p5_ids::kDhcp, setup_p5_ids::kIp,
               setup_p5_ids::kMask, setup_p5_ids::kGateway, 21607},
              g_aFont20[1]);
    SetFontOf({setup_p5_ids::kIpLabel, setup_p5_ids::kMaskLabel, setup_p5_ids::kGatewayLabel},
              g_aFont16Bold[1]);
    SetFontOf({setup_p5_ids::kProduct}, g_aFont16Bold[0]);
    SetFontOf({kInfo[0], kInfo[1], kInfo[2], kInfo[3], kInfo[4], kInfo[5]}, g_aFont16[1]);
    m_btnNetwork.Setup(252, 41, 60, 36, 1, 0, 0, 0, 0, 0, 2291, 2, CMyButton::kMarginNotSet,
                       CMyButton::kMarginNotSet, 0);
    const auto command = [](CMyButton& button, int y, uint16_t bitmap) {
        // The longer captions fit beside the picture only in the small bold font.
        button.Setup(574, y, 180, 45, 1, 0, 0, 2, 0, 0, bitmap, 2, 4, 4, 0);
    };
    // The commands stand in one column at steps of 55, from 24 to 354. The jump from 134 to 244
    // leaves one place free at 189.
    command(m_btnFactoryDefaults, 24, 2223);
    command(m_btnDateTime, 79, 2249);
    command(m_btnUpdate, 134, 2248);
    command(m_btnLanguage, 244, 2290);
    command(m_btnSelfCheck, 299, 0);
    command(m_btnServiceLogin, 354, 0);
    m_btnSelfCheck.SetVisible(false);
    m_btnServiceLogin.SetVisible(false);
    LowerCtls({21602, 21607});
}

// Sets both network copies afresh, so calling it again drops addresses that were typed but not
// stored.
void CSetupDlgP5::LoadFromData() {
    SetChecked(setup_p5_ids::kSound, theUserSettings->GetSound());
    // Cleared before the read, whose result is not looked at, so that values of an earlier load
    // are not carried over.
    m_registry = {};
    (void)ReadTcpIpSettings(m_registry);
    SetChecked(setup_p5_ids::kDhcp, m_registry.dhcp);
    // Both the check box and m_static have to be set before UpdateAddressControls, which reads the
    // box to choose what to show and takes the static addresses from this copy.
    m_static = m_registry;
    UpdateAddressControls();
    // The positions follow kInfo, so values[4], the calibration date, goes to control 21613.
    // Without a measuring system its five entries stay empty and the lines appear with their
    // captions only; the firmware version comes from the program and is filled in either way.
    std::array<std::wstring, 6> values;
    if (theMeasSystem.IsConstructed()) {
        theMeasSystem->GetSerialNumberText(values[0]);
        theMeasSystem->GetHardwareVersionText(values[2]);
        theMeasSystem->GetBoardRevisionText(values[3]);
        theMeasSystem->GetCalibDateText(values[4]);
        theMeasSystem->GetHardwareIdText(values[5], true);
    }
    values[1] = g_strFirmwareVersion;
    for (size_t i = 0; i < kInfo.size(); ++i) {
        SetCtlText(kInfo[i], plat::Sprintf(m_strInfoFormats[i], values[i]));
    }
}

// Changes the three fields and nothing else. The dhcp member is ignored, and neither network copy
// is touched, so live adapter addresses can be shown without becoming settings.
void CSetupDlgP5::ShowAddresses(const plat::NetworkSettings& settings) {
    SetCtlText(setup_p5_ids::kIp, settings.ip);
    SetCtlText(setup_p5_ids::kMask, settings.mask);
    SetCtlText(setup_p5_ids::kGateway, settings.gateway);
}

// Chooses among three states. With DHCP off, the static addresses are shown and can be edited.
// With DHCP ticked and also stored, the adapter's present addresses appear, locked, along with the
// button that reads them again. With DHCP ticked but not yet stored, the fields are blank and the
// button is hidden.
void CSetupDlgP5::UpdateAddressControls() {
    const bool dhcp = IsChecked(setup_p5_ids::kDhcp);
    if (!dhcp) {
        ShowAddresses(m_static);
    } else if (m_registry.dhcp) {
        // Works on a copy, because m_registry must keep the stored addresses: StoreToData compares
        // with them and writes them back when DHCP is switched on.
        plat::NetworkSettings now = m_registry;
        (void)GetAdapterAddresses(now);
        ShowAddresses(now);
    } else {
        ShowAddresses({});
    }
    EnableCtls({setup_p5_ids::kIp, setup_p5_ids::kMask, setup_p5_ids::kGateway}, !dhcp);
    ShowCtl(setup_p5_ids::kNetworkButton, dhcp && m_registry.dhcp);
}

// Reads whatever the fields show. With DHCP on that is blank or the adapter's addresses, not a
// static setting, so callers must not use the address members then: Validate returns early and
// StoreToData takes them from m_registry.
plat::NetworkSettings CSetupDlgP5::TypedNetwork() const {
    return {IsChecked(setup_p5_ids::kDhcp), CtlText(setup_p5_ids::kIp),
            CtlText(setup_p5_ids::kMask), CtlText(setup_p5_ids::kGateway)};
}

bool CSetupDlgP5::Validate() {
    const plat::NetworkSettings typed = TypedNetwork();
    if (typed.dhcp) {
        return true;
    }
    uint32_t ip = 0;
    uint32_t mask = 0;
    uint32_t gateway = 0;
    const bool ipOk = ParseAddress(typed.ip, ip) && ip != 0 && ip != 0xFFFFFFFFu;
    // Contiguous leading ones, at least one.
    const bool maskOk = ParseAddress(typed.mask, mask) && mask != 0 && ((~mask + 1) & ~mask) == 0;
    // The gateway may be left empty. A filled one only has to parse here; how the three values fit
    // together is left to CheckNetworkSettings.
    const bool gatewayOk = typed.gateway.empty() || ParseAddress(typed.gateway, gateway);
    if (ipOk && maskOk && gatewayOk && plat::CheckNetworkSettings(typed).ok()) {
        return true;
    }
    // The first failing field in the order address, mask, gateway is named. If each field passes
    // alone and only CheckNetworkSettings refuses, the choice falls through to the gateway text.
    const unsigned text = !ipOk ? kTextInvalidIp : !maskOk ? kTextInvalidMask : kTextInvalidGateway;
    const std::wstring& value = !ipOk ? typed.ip : !maskOk ? typed.mask : typed.gateway;
    CMsgDlg(this).ShowMsgText(msgkind::kError, plat::Sprintf(LoadLangString(text), value));
    return false;
}

// The typed values are not checked here, so Validate has to have accepted the page first. The
// sound setting is passed on each time, the network values only when they differ from m_registry.
void CSetupDlgP5::StoreToData() {
    theUserSettings->SetSound(IsChecked(setup_p5_ids::kSound));
    const plat::NetworkSettings typed = TypedNetwork();
    // With DHCP on both in the store and on the page, the addresses are not compared: the fields
    // then show the adapter's values, which would look like a change although nothing was edited.
    bool changed = typed.dhcp != m_registry.dhcp;
    if (!changed && !typed.dhcp) {
        changed = typed.ip != m_registry.ip || typed.mask != m_registry.mask ||
                  typed.gateway != m_registry.gateway;
    }
    if (!changed) {
        return;
    }
    plat::NetworkSettings written = typed;
    // Switching DHCP on changes the flag alone. The stored static addresses go back unchanged, so
    // they are there again when DHCP is switched off; the typed ones would be blank at this point.
    if (typed.dhcp) {
        written = m_registry;
        written.dhcp = true;
    }
    // Only the program's registry store changes; the board takes it over at its next start.
    if (WriteTcpIpSettings(written)) {
        // Follows only a successful write. After a failure m_registry keeps the old values, so the
        // next StoreToData sees the difference again and retries, and no restart is asked for.
        m_registry = written;
        g_bRebootNeeded = 1;
    }
}

// Reloads the whole page whatever the cause of the message.
intptr_t CSetupDlgP5::OnNewTest(uintptr_t, intptr_t) {
    LoadFromData();
    return 0;
}

// Has to run after the last load, since UpdateAddressControls enables the address fields again
// when DHCP is off.
void CSetupDlgP5::SetReadOnly() {
    EnableCtls({setup_p5_ids::kSound,
                setup_p5_ids::kDhcp,
                setup_p5_ids::kNetworkButton,
                setup_p5_ids::kIpLabel,
                setup_p5_ids::kIp,
                setup_p5_ids::kMaskLabel,
                setup_p5_ids::kMask,
                setup_p5_ids::kGatewayLabel,
                setup_p5_ids::kGateway,
                21602,
                21607,
                setup_p5_ids::kProduct,
                kInfo[0],
                kInfo[1],
                kInfo[2],
                kInfo[3],
                kInfo[4],
                kInfo[5],
                setup_p5_ids::kFactoryDefaults,
                setup_p5_ids::kDateTime,
                setup_p5_ids::kUpdate,
                setup_p5_ids::kLanguage},
               false);
}

// The box already has its new state here. If DHCP was just switched on, the fields still hold the
// static addresses, and they are saved before UpdateAddressControls overwrites them; switching it
// off again brings them back from m_static.
void CSetupDlgP5::OnDhcp() {
    SetFocus();
    if (IsChecked(setup_p5_ids::kDhcp)) {
        m_static = {false, CtlText(setup_p5_ids::kIp), CtlText(setup_p5_ids::kMask),
                    CtlText(setup_p5_ids::kGateway)};
    }
    UpdateAddressControls();
}

// Replaces typing in the field by a keypad titled with the field's label. The focus goes to the
// page first, so that the next touch of the same field gives a new focus notification and opens
// the keypad again. A cancelled entry leaves the field alone, and an accepted one is not checked
// before Validate.
void CSetupDlgP5::EditIpAddress(int editId) {
    SetFocus();
    const int labelId = editId == setup_p5_ids::kIp     ? setup_p5_ids::kIpLabel
                        : editId == setup_p5_ids::kMask ? setup_p5_ids::kMaskLabel
                                                        : setup_p5_ids::kGatewayLabel;
    std::wstring text = CtlText(editId);
    CKeyboardNrDlg keypad(*System());
    if (keypad.EditText(CtlText(labelId), text)) {
        SetCtlText(editId, text);
    }
}

void CSetupDlgP5::OnLoadFactoryDefaults() {
    if (!CMsgDlg(this).ShowMsg(msgkind::kConfirmYesNo, kTextLoadDefaults)) {
        return;
    }
    // Both data sets are reset before the pages, and the broadcast goes last, so that whoever
    // reacts to it reads the new values.
    theDutData->LoadFactoryDefaults(false, true);
    theSetupData->LoadFactoryDefaults(false, true);
    Owner().ResetAllPages();
    System()->Broadcast(WM_NEW_TEST, kNewTestFactoryDefaults, 0);
}

void CSetupDlgP5::OnUpdate() {
    // One language text holds both captions, split at kPartSeparator. Their order decides the
    // action, first firmware and then language files, so a translation must not swap them. The
    // index of -1 means that neither is preselected.
    std::array<std::wstring, 2> choices;
    SplitText(LoadLangString(kTextUpdateChoices), choices, kPartSeparator);
    int index = -1;
    CItemSltn2Dlg picker(*System());
    if (!picker.Pick(m_btnUpdate, PickerFont::Language, choices, 2, index, 1, 0,
                     CItemSltn2Dlg::kAnchorWidth, CItemSltn2Dlg::kNoSpecialFont)) {
        return;
    }
    if (index == 0) {
        FirmwareUpdate();
    } else if (index == 1) {
        CopyLanguageFiles();
    }
}

// Looks on the stick for a file with the running program's own name, compares the versions and
// asks before handing over. It gives up without a message only if no drive was obtained or the
// user declines.
void CSetupDlgP5::FirmwareUpdate() {
    const std::wstring usb = CFileMgr().WaitForUsbDrive();
    if (usb.empty()) {
        return;
    }
    const std::wstring program = GetModulePath();
    const std::wstring update = JoinPath(usb, GetPathFileName(program));
    if (!FileExists(update)) {
        CMsgDlg(this).ShowMsgText(msgkind::kInformation,
                                  plat::Sprintf(LoadLangString(kTextNoUpdateFile), update));
        return;
    }
    FileVersionWords loadedWords{};
    const std::wstring loaded = GetFileVersionText(update, loadedWords);
    const std::wstring& actual = g_strFirmwareVersion;
    // A positive order means that the file on the stick is newer: 2.3 there against 2.1 running
    // gives 1 and a plain question. An older or equal version can be installed too, but is asked
    // for with a warning.
    const int order = CompareVersions(loadedWords, g_awFirmwareVersion);
    bool yes = false;
    if (order > 0) {
        yes = CMsgDlg(this).ShowMsgText(
            msgkind::kConfirmYesNo,
            plat::Sprintf(LoadLangString(kTextNewerFirmware), actual, loaded));
    } else if (order < 0) {
        yes = CMsgDlg(this).ShowMsgText(
            msgkind::kWarningYesNo,
            plat::Sprintf(LoadLangString(kTextOlderFirmware), actual, loaded));
    } else {
        yes = CMsgDlg(this).ShowMsgText(msgkind::kWarningYesNo,
                                        plat::Sprintf(LoadLangString(kTextSameFirmware), actual));
    }
    if (!yes) {
        return;
    }
    // The updater replaces the program file, so the program ends once the host has taken the
    // update over; a refused hand-off leaves it running and says so. The host quotes the paths
    // on the updater's command line.
    const std::wstring backup = StripExtension(program) + L".bak";
    // The backup path is the program's path with its extension exchanged, so a program X.exe gets
    // X.bak in the same folder. The updater is started from the program's folder, not from the
    // stick.
    const plat::Status handed = plat::TheHost().StartFirmwareUpdate(
        JoinPath(GetModuleFolder(), kUpdaterName), {program, update, backup});
    if (!handed.ok()) {
        CMsgDlg(this).ShowMsg(msgkind::kError, kTextUpdateNotRecorded);
        return;
    }
    System()->Broadcast(WM_EXIT_PROGRAM, 0, 0);
}

void CSetupDlgP5::CopyLanguageFiles() {
    CFileMgr files;
    const std::wstring usb = files.WaitForUsbDrive();
    if (usb.empty()) {
        return;
    }
    std::vector<std::wstring> names = ListDeviceFiles(usb, kLanguageFilePattern);
    // Cut before the question is asked, so that the number shown there is the number of files that
    // will be copied.
    if (names.size() > kMaxLanguages) {
        names.resize(kMaxLanguages);
    }
    if (names.empty()) {
        CMsgDlg(this).ShowMsg(msgkind::kInformation, kTextNoLanguageFileOnStick);
        return;
    }
    if (!CMsgDlg(this).ShowMsgText(msgkind::kConfirmYesNo,
                                   plat::Sprintf(LoadLangString(kTextLanguageFilesFound),
                                                 static_cast<int>(names.size())))) {
        return;
    }
    const std::wstring folder = files.GetLanguagesFolder(FolderCreation::IfMissing);
    // Stops at the first failure and names both paths. Files copied up to then stay in the folder,
    // and the closing message with the count appears only when all went through.
    for (const std::wstring& name : names) {
        const std::wstring from = JoinPath(usb, name);
        const std::wstring to = JoinPath(folder, name);
        if (!CopyDeviceFile(from, to)) {
            CMsgDlg(this).ShowMsgText(msgkind::kError,
                                      plat::Sprintf(LoadLangString(kTextCopyError), from, to));
            return;
        }
    }
    CMsgDlg(this).ShowMsgText(
        msgkind::kInformation,
        plat::Sprintf(LoadLangString(kTextLanguageFilesCopied), static_cast<int>(names.size())));
}

void CSetupDlgP5::OnChangeLanguage() {
    struct Entry {
        std::wstring code;
        std::wstring name;
    };
    // English is built in and needs no file. It has to stay at position 0, because the selection
    // below stores position 0 as an empty language code.
    std::vector<Entry> entries = {{L"EN", L"English"}};
    CFileMgr files;
    const std::wstring folder = files.GetLanguagesFolder(FolderCreation::IfMissing);
    for (const std::wstring& file : ListDeviceFiles(folder, kLanguageFilePattern)) {
        const std::wstring code = CFileMgr::GetLanguageCode(file);
        // A file for EN is passed over, so English does not appear twice.
        if (plat::EqualsNoCase(code, L"EN") || entries.size() >= kMaxLanguages) {
            continue;
        }
        entries.push_back({code, CLangTable::ReadLanguageName(JoinPath(folder, file))});
    }
    if (entries.size() == 1) {
        CMsgDlg(this).ShowMsg(msgkind::kError, kTextNoLanguageFile);
        return;
    }
    // An empty code stands for English, so index stays 0. It also stays 0 when no listed file
    // matches the stored code; otherwise the matching row is preselected, whatever the case of its
    // letters.
    const std::wstring current = theUserSettings->GetLanguage();
    int index = 0;
    int chinese = CItemSltn2Dlg::kNoSpecialFont;
    std::vector<std::wstring> names;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!current.empty() && plat::EqualsNoCase(entries[i].code, current)) {
            index = static_cast<int>(i);
        }
        if (plat::EqualsNoCase(entries[i].code, L"ZH")) {
            chinese = static_cast<int>(i);
        }
        names.push_back(entries[i].name);
    }
    CItemSltn2Dlg picker(*System());
    if (!picker.Pick(m_btnLanguage, PickerFont::Language, names, static_cast<int>(names.size()),
                     index, 0, 120, 100, chinese)) {
        return;
    }
    // The new language is stored before the broadcast, so receivers can read it. Declining the
    // restart does not take the choice back, and picking the present language again runs through
    // the same steps.
    theUserSettings->SetLanguage(index == 0 ? std::wstring() : entries[index].code);
    System()->Broadcast(WM_USERSETTINGS_CHANGED, 1, 0);
    if (CMsgDlg(this).ShowMsg(msgkind::kConfirmYesNo, kTextRebootNeeded)) {
        System()->Broadcast(WM_REBOOT_REQUEST, 0, 0);
    }
}

// The product name stands out in blue.
ui::CtlColor CSetupDlgP5::OnCtlColor(ui::Dc& dc, ui::Window& control) {
    if (&control == FindDescendant(setup_p5_ids::kProduct)) {
        dc.SetTextColor(kProductColor);
    }
    return {};
}

// Two notifications matter: focus arriving in one of the address fields, which opens the keypad,
// and clicks. A click on a field's label opens the same keypad.
void CSetupDlgP5::OnCommand(int controlId, int code, ui::WindowId) {
    const bool click = code == ui::notify::kClicked;
    if (code == ui::notify::kEditSetFocus &&
        (controlId == setup_p5_ids::kIp || controlId == setup_p5_ids::kMask ||
         controlId == setup_p5_ids::kGateway)) {
        EditIpAddress(controlId);
        return;
    }
    if (!click) {
        return;
    }
    switch (controlId) {
        case setup_p5_ids::kDhcp:
            OnDhcp();
            break;
        case setup_p5_ids::kNetworkButton: {
            // Reads the adapter again on request, for instance after its addresses have changed.
            // The copy keeps the result out of m_registry.
            plat::NetworkSettings now = m_registry;
            (void)GetAdapterAddresses(now);
            ShowAddresses(now);
            break;
        }
        case setup_p5_ids::kIpLabel:
            EditIpAddress(setup_p5_ids::kIp);
            break;
        case setup_p5_ids::kMaskLabel:
            EditIpAddress(setup_p5_ids::kMask);
            break;
        case setup_p5_ids::kGatewayLabel:
            EditIpAddress(setup_p5_ids::kGateway);
            break;
        case setup_p5_ids::kFactoryDefaults:
            OnLoadFactoryDefaults();
            break;
        case setup_p5_ids::kDateTime: {
            CDateTimeDlg dialog(*System());
            (void)dialog.Run();
            break;
        }
        case setup_p5_ids::kUpdate:
            OnUpdate();
            break;
        case setup_p5_ids::kLanguage:
            OnChangeLanguage();
            break;
        default:
            break;
    }
}
