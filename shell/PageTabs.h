#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/ui/base/Geometry.h"
#include "platform/ui/base/Message.h"
#include "shell/MyPage.h"

class CMyButton;

namespace ui {
class Dc;
class TabControl;
class Window;
}  // namespace ui

// What the program's tabbed dialogs (the definition, its tap definition and the settings) share:
// their pages, created over the tab area and owned here, a tab per page titled with the page's
// own window text, one page shown at a time, OK as "every page accepts, then every page stores",
// and the container's private messages handed on to every page. A container lists its pages and
// writes its own OK and broadcast on top. User-interface thread only.
//
// A slot without page makes a blank tab that cannot be chosen: choosing it goes back to the
// first tab.
class CPageTabs {
public:
    // Told after a page came to the front (by a touch on its tab, Select or a refusal).
    using PageShown = std::function<void(int index)>;

    explicit CPageTabs(ui::TabControl& tabs);
    ~CPageTabs();
    CPageTabs(const CPageTabs&) = delete;
    CPageTabs& operator=(const CPageTabs&) = delete;

    // Creates the page as a child of `container` (it loads its data as it initialises) in the
    // next tab slot; the page of the slot, or null when there was none or it could not be made
    // (the slot then stays blank).
    template <class Page>
    Page* Add(ui::Window& container, std::unique_ptr<Page> page) {
        Page* raw = page.get();
        return AddPage(container, std::move(page)) ? raw : nullptr;
    }
    bool AddPage(ui::Window& container, std::unique_ptr<CMyPage> page);
    // One tab per slot, with the page's window text.
    void FillTabs();
    // The tab control at `tabRect` in its parent's coordinates, its tabs sharing the width
    // evenly, 48 pixels high, in the 20-pixel language font; every page over its display area,
    // above the tab control.
    void Layout(const ui::Rect& tabRect);
    void OnPageShown(PageShown shown) { m_onShown = std::move(shown); }
    // Installs on the container the forwarding of WM_NEW_TEST, WM_DUT_CHANGED and
    // WM_DATA_CHANGED to every page (ForwardToPages), answering 0.
    void ForwardMessagesOf(ui::Window& container);

    [[nodiscard]] int Count() const { return static_cast<int>(m_pages.size()); }
    // Null for a blank slot or an index out of range.
    [[nodiscard]] CMyPage* Page(int index) const;
    [[nodiscard]] int Selected() const;
    // Selects the tab and shows its page.
    void Select(int index);
    // Shows the page of the selected tab and hides the others.
    void ShowSelected();
    // True when the notification is the tab control's selection change, which is then handled.
    bool OnNotify(const ui::NotifyHeader& header);

    // False at the first page that refuses, which is then selected and shown; later pages are
    // not asked.
    [[nodiscard]] bool ValidateAll();
    void StoreAll() { StoreAllPages(m_pages); }
    void ResetAll() { ResetAllPages(m_pages); }
    // The pages' windows and objects go; the container calls it as it is destroyed.
    void DestroyPages();

private:
    ui::TabControl& m_tabs;
    std::vector<std::unique_ptr<CMyPage>> m_owned;
    // The slots in tab order, null where blank.
    std::vector<CMyPage*> m_pages;
    PageShown m_onShown;
};

// The look the tabbed dialogs share: OK and Cancel side by side in the bottom right corner of the
// client area, and a paint that draws the caption strip and gives OK the focus while no dialog
// runs above this one (two dialogs that took the focus in turn as they paint would repaint each
// other without end).
void PlaceOkCancel(CMyButton& ok, CMyButton& cancel, const ui::Rect& client);
void PaintTabbedDialog(ui::Dc& dc, const ui::Window& dialog, CMyButton& ok);
