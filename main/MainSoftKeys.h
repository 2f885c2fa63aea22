#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "apps/family/AppKeys.h"
#include "foundation/ui/MyButton.h"

class CAppDialog;
namespace ui {
class Dialog;
}

// The eight soft keys along the bottom of the main dialog: keys 1 to 6 as the active application
// answers for them, key 7 Setup, key 8 File or, in remote mode, Local. A key's bitmap id is its
// current function, which the remote requests test; its caption is one of the list that its
// text in the dialog template holds.
class CMainSoftKeys {
public:
    static constexpr int kKeys = 8;

    void Bind(ui::Dialog& dialog);
    // The keys' caption lists, from their texts as the template and the language table left them.
    void LoadCaptions();
    void Layout();

    // Key 1 to 8.
    [[nodiscard]] CMyButton& Key(int key);
    // The caption and bitmap of one of keys 1 to 6 for `app`; none without an application.
    void ShowFunction(const CAppDialog* app, int key);
    void ShowFunctions(const CAppDialog* app);
    // Key 8: File, or Local while the remote control has the instrument.
    void ShowFileOrLocal();
    // The enabling of all eight for `app` as the instrument stands.
    void Update(CAppDialog* app);
    // Enables or disables keys by number (1..8).
    void Enable(SmallSet keys, bool enabled);
    // The keys of `keys` among 1 to 6 show their function anew, disabled.
    void ShowDisabled(const CAppDialog* app, SmallSet keys);
    // The key counts for a remote request: enabled and showing the bitmap.
    [[nodiscard]] bool Shows(int key, uint16_t bitmap);

    // The application's settings can be looked at while it runs.
    [[nodiscard]] static bool ShowsSetupWhileBusy(const CAppDialog* app);

private:
    void SetFace(int key, KeyFace face);

    std::array<CMyButton, kKeys> m_keys;
    // Caption lists of keys 1 to 8, split from the keys' texts.
    std::array<std::vector<std::wstring>, kKeys> m_captions;
};
