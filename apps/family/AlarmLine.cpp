/*
 * Shortens a list while a line of text shows below it and restores the height afterwards. A value
 * in m_listBottom means the list is short now, which keeps Fit from shortening it twice or
 * restoring what it never changed.
 */
#include "apps/family/AlarmLine.h"

#include <utility>

void CAlarmLine::FitList(std::function<ui::ListView*()> list, std::function<void()> resized) {
    m_list = std::move(list);
    m_resized = std::move(resized);
}

void CAlarmLine::SetVisible(bool shown) {
    if (shown == IsShown()) {
        return;
    }
    ui::Static::SetVisible(shown);
    Fit();
}

void CAlarmLine::Fit() {
    ui::ListView* list = m_list ? m_list() : nullptr;
    if (list == nullptr || !list->IsCreated() || !IsCreated()) {
        return;
    }
    ui::Rect rect = list->WindowRect();
    const int lineTop = WindowRect().top;
    if (IsShown()) {
        if (m_listBottom || rect.bottom <= lineTop) {
            return;
        }
        m_listBottom = rect.bottom;
        rect.bottom = lineTop;
    } else {
        if (!m_listBottom) {
            return;
        }
        rect.bottom = *std::exchange(m_listBottom, std::nullopt);
    }
    const int count = list->ItemCount();
    // Worked out before the move, which can change how many rows fit: top row 10 with 5 per page
    // reaches the end of 15.
    const bool lastShown = list->TopIndex() + list->CountPerPage() >= count;
    list->Move(rect);
    if (m_resized) {
        m_resized();
    }
    if (lastShown && count > 0) {
        (void)list->EnsureVisible(count - 1);
    }
}
