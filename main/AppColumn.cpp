/*
 * Shows the application buttons through a window of four rows. The buttons are stored by
 * application id, while the scroll position counts entries in display order. Layout gives them
 * size and look, Show then places or hides each one for the current m_firstEntry, and Scroll moves
 * that entry and calls Show. MarkActive and AppOfButton work by id, so the scroll position does
 * not matter to them.
 */
#include "main/AppColumn.h"

#include <algorithm>
#include <cstddef>

#include "main/MainDlgIds.h"
#include "platform/ui/core/Dialog.h"
#include "testrecord/AppRegistry.h"

namespace {

constexpr uint16_t kScrollUpBitmap = 2242;
constexpr uint16_t kScrollDownBitmap = 2243;

constexpr int kColumnX = 679;
constexpr std::array<int, 4> kColumnY = {105, 173, 241, 309};
constexpr int kColumnRows = static_cast<int>(kColumnY.size());

}  // namespace

void CAppColumn::Bind(ui::Dialog& dialog) {
    for (int app = 0; app < APP_COUNT; ++app) {
        dialog.Bind(main_ids::kAppButtons.at(static_cast<size_t>(app)),
                    m_buttons[static_cast<size_t>(app)]);
    }
    dialog.Bind(main_ids::kScrollUpButton, m_scrollUp);
    dialog.Bind(main_ids::kScrollDownButton, m_scrollDown);
    dialog.Bind(main_ids::kFiller, m_filler);
}

void CAppColumn::Layout() {
    m_scrollUp.Setup(680, 50, 118, 55, 0, 0, 0, 0, 0, 3, kScrollUpBitmap, 2, 0, 0, 5);
    m_scrollDown.Setup(680, 374, 118, 55, 0, 0, 0, 0, 0, 3, kScrollDownBitmap, 2, 0, 0, 5);
    for (int app = 0; app < APP_COUNT; ++app) {
        CMyButton& button = m_buttons[static_cast<size_t>(app)];
        // The present position is passed back in, since Show is what places the buttons; the
        // bitmap is the inactive one.
        const ui::Rect place = button.WindowRect();
        button.Setup(place.left, place.top, 118, 65, 0, 0, 0, 0, 0, 3,
                     AppRegistration(app).nButtonBitmap, 2, 3, -4, 0);
    }
}

void CAppColumn::Show() {
    for (int entry = 0; entry < APP_COUNT; ++entry) {
        CMyButton& button =
            m_buttons[static_cast<size_t>(kAppsInColumnOrder[static_cast<size_t>(entry)])];
        // Negative for entries scrolled off the top. With m_firstEntry 3, entries 3 to 6 take rows
        // 0 to 3 and the rest are hidden.
        const int row = entry - m_firstEntry;
        if (row >= 0 && row < kColumnRows) {
            button.SetPos({kColumnX, kColumnY[static_cast<size_t>(row)]});
            button.SetVisible(true);
        } else {
            button.SetVisible(false);
        }
    }
    m_scrollUp.SetEnabled(m_firstEntry > 0);
    m_scrollDown.SetEnabled(m_firstEntry + kColumnRows < APP_COUNT);
}

void CAppColumn::Scroll(int direction) {
    if (direction < 0) {
        m_firstEntry = m_firstEntry >= 3 ? m_firstEntry - 3 : 0;
    } else {
        // With nine entries the furthest first entry is 5. From 0 a step of 3 passes (0 + 4 + 3 -
        // 1 = 6 < 9); from 3 it fails at 9, and the step of 2 passes at 8, giving 5; from 5 no
        // step passes and the column stays.
        for (int step = 3; step >= 1; --step) {
            if (m_firstEntry + kColumnRows + step - 1 < APP_COUNT) {
                m_firstEntry += step;
                break;
            }
        }
    }
    Show();
}

void CAppColumn::Enable(bool enabled) {
    for (CMyButton& button : m_buttons) {
        button.SetEnabled(enabled);
    }
    // The filler stays disabled whatever `enabled` says. The scroll buttons are left to Show, so
    // this call does not stop scrolling.
    m_filler.SetEnabled(false);
}

CMyButton* CAppColumn::Button(int app, bool active, uint16_t& bitmap) {
    if (!IsAppId(app)) {
        bitmap = 0;
        return nullptr;
    }
    bitmap = AppRegistration(app).nButtonBitmap + (active ? 1 : 0);
    return &m_buttons[static_cast<size_t>(app)];
}

void CAppColumn::MarkActive(int previous, int app) {
    uint16_t bitmap = 0;
    // Clearing comes before marking, so that a button that is both `previous` and `app` ends up
    // selected.
    if (CMyButton* old = Button(previous, false, bitmap)) {
        old->SetSelected(0);
        old->SetBitmapId(bitmap);
        old->SetFrameShape(0);
    }
    if (CMyButton* now = Button(app, true, bitmap)) {
        now->SetSelected(1);
        now->SetBitmapId(bitmap);
        now->SetFrameShape(1);
    }
}

std::optional<int> CAppColumn::AppOfButton(int controlId) {
    const auto button =
        std::find(main_ids::kAppButtons.begin(), main_ids::kAppButtons.end(), controlId);
    if (button == main_ids::kAppButtons.end()) {
        return std::nullopt;
    }
    // The place in kAppButtons is the application id, as Bind pairs them.
    return static_cast<int>(button - main_ids::kAppButtons.begin());
}
