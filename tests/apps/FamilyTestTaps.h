#pragma once

// What a test-only application of the family needs to walk taps: tap changers on the windings of
// the live test, the tap-control block of the settings, its own sequence tap with the family's
// tap sequence, and the answers to the pop-ups of a tap sequence through the test driver.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "apps/family/TapSequence.h"
#include "instrument/InstrumentGlobals.h"
#include "instrument/MeasStatus.h"
#include "platform/ui/controls/ListView.h"
#include "platform/ui/core/Window.h"
#include "platform/ui/core/WindowSystem.h"
#include "platform/ui/testing/TestDriver.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/DutData.h"
#include "testrecord/SequenceTap.h"
#include "testrecord/SetupData.h"

namespace apps_test {

// Tap types of a definition.
inline constexpr int kTapNormal = 0;
inline constexpr int kTapNominal = 1;
inline constexpr int kTapSkipped = 3;

// The pop-ups of a tap sequence and the buttons a test answers them with.
inline constexpr int kTapQuestion = 22200;
inline constexpr int kTapQuestionList = 22201;
inline constexpr int kTapQuestionCancel = 22203;
inline constexpr int kConfirmTap = 23100;
inline constexpr int kConfirmContinue = 23101;
inline constexpr int kConfirmCancel = 23102;
inline constexpr int kTapChanging = 22100;
inline constexpr int kTapChangingAbort = 22102;
inline constexpr int kTapChangingDone = 22107;

// Who moves the tap changer between the taps of a sequence.
enum class Operated { ByHand, ByInstrument };

// Winding `w` with a tap changer whose taps, named "1", "2", ..., have the given types. On the
// user-interface thread.
inline void GiveTapChanger(int w, std::initializer_list<int> types) {
    theDutData->SetTapChanger(w, true);
    int tap = 0;
    for (const int type : types) {
        theDutData->SetTap(w, tap, {std::to_wstring(tap + 1), type, 10000.0f + 100.0f * tap});
        ++tap;
    }
}

// The tap-control block of the settings: a sequence on winding `w` with `selection`, over the
// range `from` to `to` for all taps. On the user-interface thread.
inline void SetTapSequence(int w, int selection, int from, int to, Operated operated) {
    CSetupData& setup = *theSetupData;
    setup.SetTapControlWinding(w);
    setup.SetTapSelection(selection);
    setup.SetAllTapsFrom(from);
    setup.SetAllTapsTo(to);
    setup.SetRemoteControlled(operated == Operated::ByInstrument ? 1 : 0);
}

// The tap sequence of a test-only application: its own sequence tap, which a result store keeps
// for the program's applications, the family's routine, and the actual taps of the tap-control
// winding at which its starts were placed. On the user-interface thread.
class TestTaps {
public:
    explicit TestTaps(ui::Window& owner) : sequence(owner) {}

    [[nodiscard]] bool Prepare(StartStep step) { return sequence.Prepare(step, target); }
    void NotePlaced() {
        placedAt.push_back(theMeasStatus->GetTap(theSetupData->GetTapControlWinding()));
    }

    CTapSequence sequence;
    CSequenceTap target;
    std::vector<int> placedAt;
};

// The answers to the pop-ups of a tap sequence, each to the one open on top.
class TapPopups {
public:
    TapPopups(ui::TestDriver& driver, ui::WindowSystem& system)
        : m_driver(driver), m_system(system) {}

    [[nodiscard]] bool IsOpen(int dialog) { return static_cast<bool>(m_driver.FindTop(dialog)); }
    void Press(int dialog, int button) {
        m_driver.Click(m_driver.Ctl(m_driver.Top(dialog), button));
    }
    // Touches tap `tap` in the list of the actual-tap question.
    void ChooseActualTap(int tap) {
        const ui::WindowId list = m_driver.Ctl(m_driver.Top(kTapQuestion), kTapQuestionList);
        const ui::Point at = m_driver.Read<ui::Point>([&] {
            const auto* view = static_cast<const ui::ListView*>(m_system.Find(list));
            const ui::Rect r = view->ClientToScreen(view->LabelRect(tap).value());
            return ui::Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        });
        m_driver.ClickAt(at);
    }

private:
    ui::TestDriver& m_driver;
    ui::WindowSystem& m_system;
};

}  // namespace apps_test
