/*
 * Switches one corner between two pairs of controls, with m_bShown choosing the pair. OnTick paces
 * both the readings and the blink; Update takes the readings and sets the shortage flags, and Show
 * turns flags and blink phase into visibility. Whatever changes one of these states has to call
 * Show before it can be seen.
 */
#include "main/MemoryIndicator.h"

#include <cstdint>

#include "foundation/BoardServices.h"
#include "foundation/ui/UiGlobals.h"
#include "main/MainDlgIds.h"
#include "platform/base/Format.h"
#include "platform/ui/core/Dialog.h"

namespace {

constexpr int kTicksPerSecond = 10;
constexpr int kBlinkTicks = 2;
constexpr uint32_t kRamLowKB = 500;
constexpr uint32_t kStorageLowKB = 2000;

}  // namespace

void CMemoryIndicator::Bind(ui::Dialog& dialog) {
    dialog.Bind(main_ids::kDefinitionLabel, m_definition);
    dialog.Bind(main_ids::kDefinitionPicture, m_definitionPicture);
    dialog.Bind(main_ids::kRamLabel, m_ram);
    dialog.Bind(main_ids::kStorageLabel, m_storage);
}

void CMemoryIndicator::Layout() {
    m_definition.Move({0, 7, 97, 29});
    m_definition.SetFont(g_aFont16[1]);
    m_definitionPicture.SetPos({60, 31});
    // The host's free memory and storage run some digits longer than the board's: the small
    // face keeps the unit in view.
    m_ram.Move({0, 5, 97, 27});
    m_ram.SetFont(g_aFont10[0]);
    m_storage.Move({0, 27, 97, 49});
    m_storage.SetFont(g_aFont10[0]);
}

void CMemoryIndicator::OnTick(bool covered) {
    // The countdown starts at 1, so the very first tick takes a reading, and after it every tenth.
    if (--m_nSecondCountdown <= 0) {
        m_nSecondCountdown = kTicksPerSecond;
        Update(covered);
    }
    // The decrement stands last in the condition, so the blink countdown moves only while a
    // shortage is on view; at 2 ticks a phase, a label is on for two ticks and off for two.
    if (m_bShown && (m_bRamLow || m_bStorageLow) && --m_nBlinkCountdown <= 0) {
        m_bBlinkPhase = !m_bBlinkPhase;
        m_nBlinkCountdown = kBlinkTicks;
        Show();
    }
}

void CMemoryIndicator::Update(bool covered) {
    const uint32_t ram = GetFreeMemoryKB();
    const uint32_t storage = GetStorageCardFreeKB();
    // The limits themselves still count as enough: 500 K is not low, 499 K is.
    m_bRamLow = ram < kRamLowKB;
    m_bStorageLow = storage < kStorageLowKB;
    // A shortage seen once keeps the indicator up, even one that passed behind the warning.
    if (m_bRamLow || m_bStorageLow) {
        // Nothing here takes the indicator down again. Toggle can hide it during a shortage, but
        // the next reading brings it back.
        m_bShown = true;
    }
    if (covered) {
        return;
    }
    m_ram.SetText(plat::Sprintf(L" ram: %d K ", ram));
    // The reading is in K, so 1536 is shown as 1.5 M.
    m_storage.SetText(plat::Sprintf(L" sto.: %.1f M ", storage / 1024.0));
    Show();
}

void CMemoryIndicator::Show() {
    m_definition.SetVisible(!m_bShown);
    m_definitionPicture.SetVisible(!m_bShown);
    // Each label looks at its own flag, so the one that is not short stays steady while the other
    // blinks.
    m_ram.SetVisible(m_bShown && (!m_bRamLow || m_bBlinkPhase));
    m_storage.SetVisible(m_bShown && (!m_bStorageLow || m_bBlinkPhase));
    m_ram.Invalidate();
    m_storage.Invalidate();
}

void CMemoryIndicator::Toggle() {
    m_bShown = !m_bShown;
    Show();
}

bool CMemoryIndicator::ShowsShortage(int controlId) const {
    return (controlId == main_ids::kRamLabel && m_bRamLow) ||
           (controlId == main_ids::kStorageLabel && m_bStorageLow);
}
