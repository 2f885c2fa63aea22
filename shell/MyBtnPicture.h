#pragma once

#include <cstdint>

#include "platform/ui/controls/Static.h"

// A picture that looks like a button: a gradient or a solid face, a frame and the static's
// bitmap centred on it, cut into `frames` equal pictures of which the second shows while the
// control is disabled. Its owner highlights it (red face, or the green gradient).
class CMyBtnPicture : public ui::Static {
public:
    CMyBtnPicture() = default;

    // gradient: 0 solid; frames: the pictures in the static's bitmap strip.
    void SetState(uint16_t gradient, uint16_t frames);
    void SetHighlight(uint8_t highlight);
    uint8_t Highlight() const { return m_bHighlight; }

    Properties Describe() const override;

protected:
    void OnPaint(ui::Dc& dc) override;
    // The face covers the whole control.
    bool OnEraseBackground(ui::Dc& dc) override { return true; }

private:
    uint16_t m_nGradient = 0;
    uint16_t m_nFrames = 0;
    uint8_t m_bHighlight = 0;
};
