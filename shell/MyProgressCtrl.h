#pragma once

#include <cstdint>

#include "platform/ui/controls/ProgressBar.h"

// A bar in the owner's two colours (SetBarColor, SetBkColor, both to be set before the bar
// shows) that grows from either end: mode 0 from the left, or from the bottom of a vertical
// bar; mode 1 from the right, or from the top. With an empty range it paints nothing at all,
// and what lies beneath shows through.
class CMyProgressCtrl : public ui::ProgressBar {
public:
    CMyProgressCtrl() = default;

    void SetMode(uint32_t mode);
    uint32_t Mode() const { return m_nMode; }

protected:
    void OnPaint(ui::Dc& dc) override;

private:
    uint32_t m_nMode = 0;
};
