#pragma once

#include <array>
#include <cstdint>

#include "platform/ui/base/Colorref.h"
#include "platform/ui/base/Geometry.h"
#include "shell/graph/GraphLine.h"

namespace ui {
class Dc;
}

// One data series of the graph: its points in data units with their pen-up flags, their
// extremes, the pixel copy of the last rescale, and the pen and markers it draws with. All
// storage is inside the object, so adding and drawing never allocate.
class CGraphCurve {
public:
    static constexpr int kMaxPoints = 3250;

    // Stores the point and widens the extremes; a full curve keeps what it has. A point with a
    // coordinate that is not a finite number is left out, and the next stored point starts a
    // new piece, so that a missing value shows as a gap rather than a line across it.
    void AddPoint(float x, float y, bool penUp);
    // No points and extremes 0; the pixel copy stays until the next pixel computation.
    void Clear();
    [[nodiscard]] int GetCount() const { return m_nCount; }
    [[nodiscard]] float GetX(int i) const { return m_afX.at(static_cast<size_t>(i)); }
    [[nodiscard]] float GetY(int i) const { return m_afY.at(static_cast<size_t>(i)); }
    [[nodiscard]] bool IsPenUp(int i) const { return m_abPenUp.at(static_cast<size_t>(i)) != 0; }
    [[nodiscard]] float GetMaxX() const { return m_fMaxX; }
    [[nodiscard]] float GetMinX() const { return m_fMinX; }
    [[nodiscard]] float GetMaxY() const { return m_fMaxY; }
    [[nodiscard]] float GetMinY() const { return m_fMinY; }

    void ClearPixels() { m_nPixels = 0; }
    void AddPixel(int x, int y, bool penUp);
    [[nodiscard]] int GetPixelCount() const { return m_nPixels; }
    [[nodiscard]] ui::Point GetPixel(int i) const { return m_aPixels.at(static_cast<size_t>(i)); }

    void SetVisible(bool visible) { m_bVisible = visible; }
    [[nodiscard]] bool IsVisible() const { return m_bVisible; }
    void SetMarkers(bool markers) { m_bMarkers = markers; }
    [[nodiscard]] bool HasMarkers() const { return m_bMarkers; }
    // 0..2; other values are refused and keep the axis the curve had.
    void SetAxis(int axis);
    [[nodiscard]] int GetAxis() const { return m_nAxis; }
    void SetColor(ui::Colorref color) { m_crColor = color; }
    void SetWidth(int width) { m_nWidth = width; }
    void SetStyle(int style) { m_nStyle = style; }
    void SetDC(ui::Dc* dc) { m_pDC = dc; }

    // The pixel points as lines; a pen-up point starts a new piece. Nothing below two points.
    void DrawLine() const;
    // A 3 x 3 square centred on every pixel point, pen-up points included.
    void DrawMarkers() const;

private:
    int m_nCount = 0;
    std::array<float, kMaxPoints> m_afX{};
    std::array<float, kMaxPoints> m_afY{};
    std::array<uint8_t, kMaxPoints> m_abPenUp{};
    float m_fMaxX = 0;
    float m_fMinX = 0;
    float m_fMaxY = 0;
    float m_fMinY = 0;
    bool m_bGapPending = false;
    int m_nPixels = 0;
    std::array<ui::Point, kMaxPoints> m_aPixels{};
    std::array<uint8_t, kMaxPoints> m_abPixelPenUp{};
    ui::Dc* m_pDC = nullptr;
    ui::Colorref m_crColor = kGraphPartColor;
    int m_nWidth = 0;
    int m_nStyle = 0;
    bool m_bMarkers = false;
    bool m_bVisible = false;
    int m_nAxis = 0;
};
