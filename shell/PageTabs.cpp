/*
 * Runs the pages behind a tab control. A page's slot number is also its tab number, so the slots
 * are filled by AddPage before FillTabs titles the tabs and Layout divides the width among them.
 * Select, the tab control's notification and a refusal in ValidateAll end in ShowSelected, which
 * alone decides which page is visible and then tells the container.
 */
#include "shell/PageTabs.h"

#include "foundation/ui/ButtonBitmaps.h"
#include "foundation/ui/DialogHelpers.h"
#include "foundation/ui/MyButton.h"
#include "foundation/ui/UiGlobals.h"
#include "foundation/ui/WindowMessages.h"
#include "platform/ui/base/MessageIds.h"
#include "platform/ui/controls/TabControl.h"
#include "shell/popups/PopupButton.h"

namespace {

constexpr int kTabHeight = 48;

}  // namespace

CPageTabs::CPageTabs(ui::TabControl& tabs) : m_tabs(tabs) {}

CPageTabs::~CPageTabs() {
    DestroyPages();
}

bool CPageTabs::AddPage(ui::Window& container, std::unique_ptr<CMyPage> page) {
    if (page != nullptr && page->Create(&container).ok()) {
        m_pages.push_back(page.get());
        m_owned.push_back(std::move(page));
        return true;
    }
    // The empty slot is kept so that later pages stay at the index of their tab. A page that could
    // not be created is deleted as the parameter goes.
    m_pages.push_back(nullptr);
    return false;
}

void CPageTabs::FillTabs() {
    m_tabs.DeleteAllItems();
    for (int i = 0; i < Count(); ++i) {
        const CMyPage* page = m_pages[static_cast<size_t>(i)];
        m_tabs.InsertItem(i, page != nullptr ? page->Text() : std::wstring());
    }
}

void CPageTabs::Layout(const ui::Rect& tabRect) {
    m_tabs.Move(tabRect);
    // The tabs share the width evenly only when they are fixed-width ones.
    m_tabs.ModifyStyle(0, ui::TabStyle::kFixedWidth);
    m_tabs.SetFont(g_aFont20[1]);
    const int n = Count() > 0 ? Count() : 1;
    // With a rectangle 800 wide and five slots each tab is (800 - 4) / 5 = 159 wide. Counting at
    // least one slot avoids a division by zero.
    m_tabs.SetItemSize({(tabRect.Width() - 4) / n, kTabHeight});
    const ui::Rect display = m_tabs.DisplayRect(tabRect);
    for (CMyPage* page : m_pages) {
        if (page != nullptr) {
            page->Move(display);
            page->Raise();
        }
    }
}

void CPageTabs::ForwardMessagesOf(ui::Window& container) {
    for (const uint32_t id : {WM_NEW_TEST, WM_DUT_CHANGED, WM_DATA_CHANGED}) {
        // The handler captures this object, so it must outlive the messages the container
        // receives. The slots are read at each message, so pages added later are reached too.
        container.OnMessage(id, [this](const ui::Message& message) {
            ForwardToPages(m_pages, message);
            return intptr_t{0};
        });
    }
}

CMyPage* CPageTabs::Page(int index) const {
    return index >= 0 && index < Count() ? m_pages[static_cast<size_t>(index)] : nullptr;
}

int CPageTabs::Selected() const {
    return m_tabs.GetCurSel();
}

void CPageTabs::Select(int index) {
    m_tabs.SetCurSel(index);
    ShowSelected();
}

void CPageTabs::ShowSelected() {
    int selected = m_tabs.GetCurSel();
    // If the first slot is blank as well, selection 0 stands: every page is hidden and the
    // callback still gets 0.
    if (Page(selected) == nullptr && selected != 0) {
        m_tabs.SetCurSel(0);
        selected = 0;
    }
    for (int i = 0; i < Count(); ++i) {
        if (CMyPage* page = m_pages[static_cast<size_t>(i)]) {
            page->SetVisible(i == selected);
        }
    }
    if (m_onShown) {
        m_onShown(selected);
    }
}

bool CPageTabs::OnNotify(const ui::NotifyHeader& header) {
    if (header.code != ui::notify::kTabSelectionChange || !m_tabs.IsCreated() ||
        header.from != m_tabs.Id()) {
        return false;
    }
    ShowSelected();
    return true;
}

bool CPageTabs::ValidateAll() {
    const std::optional<std::size_t> refusing = FindRefusingPage(m_pages);
    if (!refusing) {
        return true;
    }
    Select(static_cast<int>(*refusing));
    return false;
}

void CPageTabs::DestroyPages() {
    for (const std::unique_ptr<CMyPage>& page : m_owned) {
        // Windows go before their objects. The slots hold plain pointers to the same pages, so
        // both lists are emptied together; a second call, such as the destructor's, finds nothing
        // to do.
        page->Destroy();
    }
    m_owned.clear();
    m_pages.clear();
}

void PlaceOkCancel(CMyButton& ok, CMyButton& cancel, const ui::Rect& client) {
    // On a client area of 800 by 480, OK stands at (480, 420) and Cancel at (640, 420).
    SetupPopupButton(ok, client.Width() - 320, client.Height() - 60, kBitmapOk);
    SetupPopupButton(cancel, client.Width() - 160, client.Height() - 60, kBitmapCancel);
}

void PaintTabbedDialog(ui::Dc& dc, const ui::Window& dialog, CMyButton& ok) {
    DrawCaptionBar(dc, dialog);
    if (dialog.IsEnabled()) {
        ok.SetFocus();
    }
}
