#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/ui/base/Message.h"
#include "platform/ui/core/Dialog.h"

namespace ui {
class WindowSystem;
}

// A page of one of the program's tabbed dialogs (definition, settings, tap definition): a
// modeless child dialog over the container's tab area, made from the page's own template. Its
// controls are the working copy of the data object it edits; the container talks to every page
// only through the operations below, whose defaults accept everything and change nothing.
//
// Which controls a page shows, and which it locks while results depend on them, is decided by
// tables of (control id, mask) pairs that the page keeps and applies here.
class CMyPage : public ui::Dialog {
public:
    // One row of a control table: a control of the page and the applications it belongs to (bit
    // n for application n in a visibility table, the result bits of CMeasStatus::AnyDataPresent
    // in a lock table).
    struct CtrlMask {
        int nCtrlId = 0;
        uint32_t nMask = 0;
    };

    CMyPage(ui::WindowSystem& system, int templateId);

    // Fills the controls from the data object.
    virtual void LoadFromData() {}
    // Writes the controls back into the data object; only called after Validate accepted.
    virtual void StoreToData() {}
    // False when the page refuses its values, after it has told the operator why.
    [[nodiscard]] virtual bool Validate() { return true; }
    // Reloads the controls after the data changed underneath.
    virtual void ResetControls() {}
    // The container's private messages, with their parameters.
    virtual intptr_t OnNewTest(uintptr_t wParam, intptr_t lParam);
    virtual intptr_t OnDutChanged(uintptr_t wParam, intptr_t lParam);
    virtual intptr_t OnDataChanged(uintptr_t wParam, intptr_t lParam);

protected:
    // Shows each listed control whose mask meets `visibleMask` and hides the others.
    void ShowControlsByMask(std::span<const CtrlMask> table, uint32_t visibleMask);
    // Disables each listed control while the measurement status holds results of an application
    // of its mask, enables it otherwise; pages call it after loading.
    void LockControlsWithResults(std::span<const CtrlMask> table);
};

// The rules of a tabbed dialog, for the pages of one container in tab order; null entries are
// empty page slots and skipped.
using CMyPageList = std::span<CMyPage* const>;

// Asks the pages in order and stops at the first that refuses: its index, or nothing when every
// page accepted. The container then brings that page to the front and stores nothing.
[[nodiscard]] std::optional<std::size_t> FindRefusingPage(CMyPageList pages);
// Only after every page accepted.
void StoreAllPages(CMyPageList pages);
void ResetAllPages(CMyPageList pages);
// WM_NEW_TEST, WM_DUT_CHANGED or WM_DATA_CHANGED as the container received it, to every page's
// notification with the same parameters; other messages go nowhere.
void ForwardToPages(CMyPageList pages, const ui::Message& message);
