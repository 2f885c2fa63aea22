/*
 * Gives dialog pages their default answers to notifications and runs one operation over a whole
 * list of pages. The list functions skip null entries, so a list may have empty places.
 * StoreAllPages does not validate, so a caller that must not store refused input has to ask
 * FindRefusingPage first.
 */
#include "shell/MyPage.h"

#include "foundation/ui/WindowMessages.h"
#include "instrument/meas/InstrumentGlobals.h"

CMyPage::CMyPage(ui::WindowSystem& system, int templateId) : ui::Dialog(system, templateId) {}

intptr_t CMyPage::OnNewTest(uintptr_t, intptr_t) {
    return 0;
}

intptr_t CMyPage::OnDutChanged(uintptr_t, intptr_t) {
    return 0;
}

intptr_t CMyPage::OnDataChanged(uintptr_t, intptr_t) {
    return 0;
}

// One common bit is enough to show a control: a row mask of 6 is shown for a visible mask of 2, a
// row mask of 4 is hidden. A row mask of 0 hides its control in every case, and ids not found are
// skipped.
void CMyPage::ShowControlsByMask(std::span<const CtrlMask> table, uint32_t visibleMask) {
    for (const CtrlMask& row : table) {
        if (ui::Window* control = FindDescendant(row.nCtrlId)) {
            control->SetVisible((row.nMask & visibleMask) != 0);
        }
    }
}

// Sets the state both ways, so a later call unlocks a control once its results are gone.
void CMyPage::LockControlsWithResults(std::span<const CtrlMask> table) {
    for (const CtrlMask& row : table) {
        if (ui::Window* control = FindDescendant(row.nCtrlId)) {
            control->SetEnabled(!theMeasStatus->AnyDataPresent(row.nMask));
        }
    }
}

// Stops at the first refusal, so later pages are not validated. The index counts null entries too
// and fits the caller's list.
std::optional<std::size_t> FindRefusingPage(CMyPageList pages) {
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (pages[i] != nullptr && !pages[i]->Validate()) {
            return i;
        }
    }
    return std::nullopt;
}

void StoreAllPages(CMyPageList pages) {
    for (CMyPage* page : pages) {
        if (page != nullptr) {
            page->StoreToData();
        }
    }
}

void ResetAllPages(CMyPageList pages) {
    for (CMyPage* page : pages) {
        if (page != nullptr) {
            page->ResetControls();
        }
    }
}

// Picks the handler once by message id, then calls it on each page; other messages are ignored,
// and so are the handlers' results.
void ForwardToPages(CMyPageList pages, const ui::Message& message) {
    using Notification = intptr_t (CMyPage::*)(uintptr_t, intptr_t);
    Notification notify = nullptr;
    if (message.id == WM_NEW_TEST) {
        notify = &CMyPage::OnNewTest;
    } else if (message.id == WM_DUT_CHANGED) {
        notify = &CMyPage::OnDutChanged;
    } else if (message.id == WM_DATA_CHANGED) {
        notify = &CMyPage::OnDataChanged;
    } else {
        return;
    }
    for (CMyPage* page : pages) {
        if (page != nullptr) {
            (page->*notify)(message.w, message.l);
        }
    }
}
