#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "foundation/ui/MsgDlg.h"
#include "platform/ui/base/Colorref.h"
#include "platform/ui/base/Geometry.h"
#include "platform/ui/gfx/Font.h"

namespace ui {
class Dc;
class Overlay;
class WindowSystem;
}  // namespace ui

// The progress window of long file operations (loading, saving, converting, exporting tests,
// updating language files). The operation runs on the user-interface thread and keeps its
// message loop from running, so the window is no window of that loop: it is an overlay above the
// screen with a thread of its own, which every 100 ms of the platform clock takes over what the
// caller wrote into it, steps its running bar and paints. The caller never waits for that
// thread's painting and never touches what it shows.
//
// Start and Close belong to the caller's thread; the texts and the percent value may be written
// from any thread at any time. Close may come at any moment: before the first paint, twice, or
// not at all (the destructor closes).
//
// An overlay stands above every window, so the window makes way for message boxes: it leaves
// the screen while one is open (an error of the operation, which the operator must read and
// answer) and comes back, painted at once, when the last one has closed.
class CThrdPrgDlg {
public:
    // Where the window stands on the screen.
    static constexpr ui::Rect kWindowRect{200, 165, 600, 315};

    // On the screen of the installed UiHostScope; without one nothing shows and the operation
    // goes on without a progress window.
    CThrdPrgDlg();
    ~CThrdPrgDlg();
    CThrdPrgDlg(const CThrdPrgDlg&) = delete;
    CThrdPrgDlg& operator=(const CThrdPrgDlg&) = delete;

    // Shows the window with the title of the text id (3100 "Loading..." and its neighbours) and
    // the subtitle, which the caption adds in parentheses when it is not empty. Only once.
    void Start(unsigned titleId, std::wstring_view text);
    void SetSubtitle(std::wstring_view text);
    void SetDetail(std::wstring_view text);
    void SetPercent(int value);
    // Whether the percent label and the detail label show; taken over with the next change of
    // their text (or at the start).
    void ShowPercent(bool on);
    void ShowDetail(bool on);
    // Takes the window off the screen and ends its thread.
    void Close();

private:
    // What the caller writes; under m_mutex. A change flag is set with the value it announces.
    struct Fields {
        std::wstring strTitle;
        std::wstring strSubtitle;
        std::wstring strDetail;
        int nPercent = 0;
        bool bPercentVisible = false;
        bool bDetailVisible = false;
        bool bTitleChanged = false;
        bool bPercentChanged = false;
        bool bDetailChanged = false;
    };
    // What the window shows; the progress thread's alone.
    struct Frame {
        std::wstring strCaption;
        std::wstring strPercent;
        std::wstring strDetail;
        bool bPercentShown = false;
        bool bDetailShown = false;
        int nBarPos = 0;
    };
    // The colours and the font of the window, copied from the caller's side at the start.
    struct Look {
        ui::Colorref border = 0;
        ui::Colorref background = 0;
        ui::Colorref text = 0;
        ui::Colorref bar = 0;
        ui::Colorref barBackground = 0;
        std::shared_ptr<const ui::Font> font;
    };

    // The progress thread.
    void Run();
    // The caller's thread, told by the message boxes.
    void MakeWay(bool boxOpen);
    [[nodiscard]] std::shared_ptr<ui::Overlay> OpenOverlay();
    // Takes over the fields as the window opens: everything, whatever changed.
    void TakeAll();
    // Takes over what changed since the last tick.
    void TakeChanges();
    void Paint(ui::Dc& dc) const;

    ui::WindowSystem* m_system = nullptr;
    Look m_look;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    Fields m_fields;          // under m_mutex
    bool m_bClosing = false;  // under m_mutex
    // On the screen unless a message box is open; a new one is to be painted at once.
    std::shared_ptr<ui::Overlay> m_overlay;  // under m_mutex
    bool m_bStarted = false;                 // under m_mutex
    bool m_bRepaintNow = false;              // under m_mutex

    Frame m_frame;
    std::optional<CMsgDlgWatch> m_boxWatch;
    std::thread m_thread;
};
