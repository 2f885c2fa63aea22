#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "instrument/meas/StatusView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/TabControl.h"
#include "platform/ui/core/Dialog.h"
#include "shell/service/DbgDlgP1.h"
#include "shell/service/DbgIds.h"

class CDbgDlgP2;
class CDbgDlgP3;
class IDbgFiles;

namespace ui {
class WindowSystem;
}

// The hidden service window: the event log, the hardware monitor and the service page on three
// tabs. The main dialog creates it hidden at start-up (Create(nullptr)), shows it on the corner
// gesture; "Hide" hides it again. It is never destroyed while the program runs, so the log page
// collects every line and the log file grows whether the window is seen or not. The
// measurement system feeds it once a second through AddDebugText and, while it can be seen,
// through its status view. User-interface thread only.
class CDbgDlg : public ui::Dialog {
public:
    static constexpr int kDialogId = dbg_ids::kDialog;
    static constexpr int kSizeSteps = 3;
    // A press of a scroll button moves the hardware monitor page by this much.
    static constexpr int kScrollStep = 50;

    CDbgDlg(ui::WindowSystem& system, IDbgFiles& files);
    ~CDbgDlg() override;

    void AddDebugText(std::wstring_view text, WriteToFile write);
    void UpdateRatioDebug(const CHwStatusSnapshot& snapshot);
    // The hardware monitor's feed: snapshots only while the window can be seen.
    [[nodiscard]] IStatusView& StatusView() { return m_view; }

    // Shown and raised above every other window.
    void ShowOnTop();

    [[nodiscard]] int GetSizeStep() const { return m_nSizeStep; }
    [[nodiscard]] ui::Point GetScrollOffset() const { return {m_nScrollX, m_nScrollY}; }

protected:
    bool OnInitDialog() override;
    void OnDestroy() override;
    void OnCommand(int controlId, int code, ui::WindowId from) override;
    intptr_t OnNotify(const ui::NotifyHeader& header) override;

private:
    class View final : public IStatusView {
    public:
        explicit View(CDbgDlg& dialog) : m_dialog(dialog) {}
        [[nodiscard]] bool IsVisible() const override { return m_dialog.IsVisible(); }
        void UpdateRatioDebug(const CHwStatusSnapshot& snapshot) override {
            m_dialog.UpdateRatioDebug(snapshot);
        }

    private:
        CDbgDlg& m_dialog;
    };

    enum Page : int { PAGE_LOG = 0, PAGE_MONITOR = 1, PAGE_SERVICE = 2 };

    void SplitButtonCaptions();
    void LayoutControls();
    void ShowSelectedPage();
    // The hardware monitor page's contents by (dx, dy), kept in the offsets.
    void ScrollMonitor(int dx, int dy);
    void OnPageButton(size_t button);
    [[nodiscard]] std::array<ui::Dialog*, 3> Pages() const;

    View m_view{*this};
    ui::TabControl m_tabs;
    ui::Button m_btnResize;
    ui::Button m_btnHide;
    std::array<ui::Button, 5> m_btnPage;
    // The captions of the page buttons on the log page and on the hardware monitor page.
    std::array<std::array<std::wstring, 2>, 5> m_astrCaptions;
    std::unique_ptr<CDbgDlgP1> m_pLog;
    std::unique_ptr<CDbgDlgP2> m_pMonitor;
    std::unique_ptr<CDbgDlgP3> m_pService;
    int m_nSizeStep = 0;
    int m_nScrollX = 0;
    int m_nScrollY = 0;
};
