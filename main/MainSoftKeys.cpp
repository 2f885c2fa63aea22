/*
 * Gives the main dialog's bottom keys their captions, bitmaps and enabled state. Bind comes first,
 * then LoadCaptions splits each key's text into its caption list, and only then may faces be set,
 * because SetFace writes over the text that the lists come from. What a key shows and whether it
 * can be pressed are set separately: the ShowFunction group changes faces, Update and Enable
 * change the enabling, and ShowDisabled does both.
 */
#include "main/MainSoftKeys.h"

#include "apps/family/AppDialog.h"
#include "foundation/TextUtil.h"
#include "foundation/ui/UiHost.h"
#include "instrument/meas/InstrumentGlobals.h"
#include "main/MainDlgIds.h"
#include "platform/ui/core/Dialog.h"
#include "shell/ProgramState.h"

namespace {

constexpr int kSoftKeyMargin = CMyButton::kMarginNotSet;
// Keys 1 to 6 belong to the active application.
constexpr int kAppKeys = 6;

bool IsSystemLocked() {
    return theMeasSystem->GetRunState() == RUN_LOCKED;
}

}  // namespace

void CMainSoftKeys::Bind(ui::Dialog& dialog) {
    for (int key = 1; key <= kKeys; ++key) {
        dialog.Bind(main_ids::SoftKeyId(key), Key(key));
    }
}

void CMainSoftKeys::LoadCaptions() {
    for (int key = 1; key <= kKeys; ++key) {
        std::vector<std::wstring>& captions = m_captions[static_cast<size_t>(key - 1)];
        // Starting from empty strings drops the captions of an earlier load.
        captions.assign(6, std::wstring());
        (void)SplitText(Key(key).Text(), captions, L'¤');
    }
}

void CMainSoftKeys::Layout() {
    for (int key = 1; key < kKeys; ++key) {
        // Each key starts 97 pixels after the one before but is 98 wide, so neighbours share a
        // one-pixel edge: key 7 runs from 582 to 680, and key 8 starts at 679.
        Key(key).Setup(97 * (key - 1), 430, 98, 50, 1, 0, 0, 0, 0, 0,
                       key == 7 ? kKeyBmpSetup : uint16_t{0}, 2, kSoftKeyMargin, kSoftKeyMargin, 0);
    }
    Key(8).Setup(679, 430, 121, 50, 1, 0, 0, 0, 0, 0, kKeyBmpFile, 2, 5, 10, 0);
}

CMyButton& CMainSoftKeys::Key(int key) {
    return m_keys[static_cast<size_t>(key - 1)];
}

void CMainSoftKeys::SetFace(int key, KeyFace face) {
    const std::vector<std::wstring>& captions = m_captions[static_cast<size_t>(key - 1)];
    CMyButton& button = Key(key);
    // A caption index that is negative or past the end of the list leaves the key without text;
    // the bitmap is set all the same.
    const bool known = face.caption >= 0 && static_cast<size_t>(face.caption) < captions.size();
    button.SetText(known ? captions[static_cast<size_t>(face.caption)] : std::wstring());
    button.SetBitmapId(face.bitmap);
}

// Without an application the key keeps the face it had.
void CMainSoftKeys::ShowFunction(const CAppDialog* app, int key) {
    if (app != nullptr) {
        SetFace(key, app->FunctionOfKey(key).face);
    }
}

void CMainSoftKeys::ShowFunctions(const CAppDialog* app) {
    for (int key = 1; key <= kAppKeys; ++key) {
        ShowFunction(app, key);
    }
}

void CMainSoftKeys::ShowFileOrLocal() {
    constexpr int kFileCaption = 0;
    constexpr int kLocalCaption = 1;
    SetFace(8, IsRemoteMode() ? KeyFace{kLocalCaption, kKeyBmpLocal}
                              : KeyFace{kFileCaption, kKeyBmpFile});
}

void CMainSoftKeys::Update(CAppDialog* app) {
    const bool busy = theMeasStatus->IsBusy();
    // With no application the array is value-initialised to false, which disables keys 1 to 6.
    const std::array<bool, kAppKeys> enabled =
        app != nullptr ? app->EnabledKeys({.busy = busy,
                                           .locked = IsSystemLocked(),
                                           .aborted = theMeasStatus->IsAborted(),
                                           .error = theMeasStatus->HasError()})
                       : std::array<bool, kAppKeys>{};
    for (int key = 1; key <= kAppKeys; ++key) {
        Key(key).SetEnabled(enabled[static_cast<size_t>(key - 1)]);
    }
    Key(7).SetEnabled(!busy || ShowsSetupWhileBusy(app));
    // While a measurement is busy, key 8 works only in remote mode, so that local control can
    // still be taken back.
    Key(8).SetEnabled(!busy || IsRemoteMode());
}

// Holds only until the next Update, which sets the enabling of all eight keys afresh.
void CMainSoftKeys::Enable(SmallSet keys, bool enabled) {
    for (int key = 1; key <= kKeys; ++key) {
        if (keys.Has(key)) {
            Key(key).SetEnabled(enabled);
        }
    }
}

void CMainSoftKeys::ShowDisabled(const CAppDialog* app, SmallSet keys) {
    for (int key = 1; key <= kAppKeys; ++key) {
        if (keys.Has(key)) {
            ShowFunction(app, key);
            Key(key).SetEnabled(false);
        }
    }
}

bool CMainSoftKeys::Shows(int key, uint16_t bitmap) {
    CMyButton& button = Key(key);
    return button.IsEnabled() && button.BitmapId() == bitmap;
}

bool CMainSoftKeys::ShowsSetupWhileBusy(const CAppDialog* app) {
    return app != nullptr && app->GetMember().keys.setupWhileBusy == SetupWhileBusy::ReadOnly;
}
