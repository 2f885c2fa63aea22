#pragma once

#include "platform/ui/controls/Static.h"

namespace ui {
class Dialog;
}

// The left corner of the top bar: the definition's label and picture, or in their place the
// free memory and storage. The indicator comes up by itself when either runs short, and then
// blinks what is short; a press on the corner toggles it.
class CMemoryIndicator {
public:
    void Bind(ui::Dialog& dialog);
    void Layout();
    // One tick of the main dialog's timer: the free memory and storage once a second, the blink
    // of a shortage every other tick. Behind the start-up warning (`covered`) a shortage is only
    // noted, and the texts are brought up to date as the warning goes.
    void OnTick(bool covered);
    // Reads the free memory and storage.
    void Update(bool covered = false);
    void Show();
    void Toggle();
    // The label of the control id shows a shortage.
    [[nodiscard]] bool ShowsShortage(int controlId) const;

private:
    ui::Static m_definition;
    ui::Static m_definitionPicture;
    ui::Static m_ram;
    ui::Static m_storage;

    int m_nSecondCountdown = 1;
    int m_nBlinkCountdown = 2;
    bool m_bShown = false;
    bool m_bRamLow = false;
    bool m_bStorageLow = false;
    bool m_bBlinkPhase = true;
};
