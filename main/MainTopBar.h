#pragma once

#include <cstdint>
#include <filesystem>

#include "main/MemoryIndicator.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/core/Window.h"

class CDutButtons;
namespace ui {
class Dc;
class Dialog;
}  // namespace ui

// The top bar of the main dialog and its readouts: the definition corner or the memory indicator
// in its place, the test name and the clock over the application column, and the banners that
// cover the definition's buttons while current flows (with the warning sound, looped) or a
// temperature is measured. The banners are painted with the dialog, so that any repaint shows
// them for as long as they are on.
class CMainTopBar {
public:
    // `dialog` is the main dialog, which paints the bar; `dutButtons` give way to a banner.
    CMainTopBar(ui::Window& dialog, CDutButtons& dutButtons);

    void Bind(ui::Dialog& dialog);
    void Layout();
    // The bar's background, the column's top and the banner.
    void Paint(ui::Dc& dc);
    // The colours of the bar's labels; none for another control.
    [[nodiscard]] ui::CtlColor ColorOf(ui::Dc& dc, const ui::Window& control) const;

    // One tick of the main dialog's timer; behind the start-up warning (`covered`) the clock
    // is not drawn where nobody sees it.
    void OnTick(bool covered);
    // The start-up warning has gone: what it covered is brought up to date.
    void OnUncovered();
    // The clock anew, whatever second it showed.
    void ResetClock();
    void ShowTestName();
    // The name's colour follows whether the test has unsaved data.
    void ShowUnsavedData();
    void ToggleMemoryIndicator();
    void ShowMemoryIndicator();

    void OnCurrentFlowing(bool on, intptr_t phase);
    void OnTempMeasRunning(bool on, intptr_t phase);
    // The current-flowing banner and the warning sound end.
    void EndCurrentBanner();

private:
    // Which banner covers the top bar.
    enum class Banner { None, Current, Temperature };

    void UpdateClock();
    void SetBanner(Banner banner, bool on, intptr_t phase);

    ui::Window& m_dialog;
    CDutButtons& m_dutButtons;
    CMemoryIndicator m_memory;
    ui::Static m_testName;
    ui::Static m_clock;
    int m_nLastSecond = -1;
    std::filesystem::path m_warningSound;
    Banner m_banner = Banner::None;
    intptr_t m_nBannerPhase = 0;
};
