// Window core speed: a full repaint of a dialog of 50 controls, and the time
// from an injected press to the repainted frame on screen.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/base/MessageIds.h"
#include "platform/ui/core/Dialog.h"
#include "platform/ui/core/Styles.h"
#include "platform/ui/core/WindowSystem.h"
#include "platform/ui/gfx/Dc.h"
#include "platform/ui/screen/HeadlessScreen.h"

namespace {

constexpr int kColumns = 10;
constexpr int kRows = 5;
constexpr int kCellWidth = 80;
constexpr int kCellHeight = 96;

// A control that paints a frame and a caption, and toggles its look on a press.
class Cell : public ui::Window {
public:
    Cell() : Window("BenchCell") {}

    int Paints() const { return m_paints; }

protected:
    void OnLButtonDown(ui::Point) override {
        m_on = !m_on;
        Invalidate();
    }
    void OnPaint(ui::Dc& dc) override {
        ++m_paints;
        const ui::Rect r = ClientRect();
        dc.FillRect(r, m_on ? ui::Rgb(153, 204, 0) : ui::Rgb(210, 210, 220));
        dc.SelectPen({ui::Rgb(100, 100, 100), 1, ui::PenStyle::Solid});
        dc.SelectBrush(ui::Brush::Null());
        dc.Rectangle(r);
        dc.SetBkMode(ui::BkMode::Transparent);
        dc.DrawText(Text(), r,
                    ui::TextFormat::Center | ui::TextFormat::VCenter | ui::TextFormat::SingleLine);
    }

private:
    bool m_on = false;
    int m_paints = 0;
};

// A full-screen dialog with 50 cells, on a headless screen, run on the calling
// thread.
struct Bench {
    ui::HeadlessScreen screen;
    ui::WindowSystem system{screen};
    std::vector<std::wstring> texts;
    std::vector<ui::ControlTemplate> controls;
    std::unique_ptr<ui::Dialog> dialog;

    Bench() {
        system.Controls().RegisterClass("BenchCell", [] { return std::make_unique<Cell>(); });
        for (int i = 0; i < kColumns * kRows; ++i) {
            texts.push_back(L"Cell " + std::to_wstring(i));
        }
        for (int i = 0; i < kColumns * kRows; ++i) {
            const int x = (i % kColumns) * kCellWidth;
            const int y = (i / kColumns) * kCellHeight;
            controls.push_back({100 + i, "BenchCell", ui::style::kVisible, 0, texts[i],
                                ui::Rect{x + 2, y + 2, x + kCellWidth - 2, y + kCellHeight - 2}});
        }
        dialog = std::make_unique<ui::Dialog>(
            system, ui::DialogTemplate{1, ui::style::kPopup | ui::style::kVisible, 0,
                                       ui::kScreenRect, L"Bench", controls});
        if (!dialog->Create(nullptr).ok()) {
            std::abort();
        }
        system.PumpPending();
    }
};

void FullRepaint(benchmark::State& state) {
    Bench bench;
    for (auto _ : state) {
        bench.system.AddDamage(ui::Region(ui::kScreenRect));
        bench.system.PaintNow();
    }
}
BENCHMARK(FullRepaint)->Unit(benchmark::kMillisecond);

void PressToFrame(benchmark::State& state) {
    Bench bench;
    const auto* cell = dynamic_cast<const Cell*>(bench.dialog->Children().front());
    const int paintsBefore = cell->Paints();
    const ui::Point centre{kCellWidth / 2, kCellHeight / 2};
    for (auto _ : state) {
        bench.screen.Inject({ui::InputEvent::Kind::PenDown, centre, 0});
        bench.system.PumpPending();
        state.PauseTiming();
        bench.screen.Inject({ui::InputEvent::Kind::PenUp, centre, 0});
        bench.system.PumpPending();
        state.ResumeTiming();
    }
    // 1 when every press repainted the cell, so the time is press to frame.
    state.counters["repaints per press"] = static_cast<double>(cell->Paints() - paintsBefore) /
                                           static_cast<double>(state.iterations());
}
BENCHMARK(PressToFrame)->Unit(benchmark::kMillisecond);

}  // namespace
