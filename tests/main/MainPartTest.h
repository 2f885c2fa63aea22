#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <type_traits>

#include "foundation/ui/MyButton.h"
#include "main/MainDlgIds.h"
#include "platform/ui/core/Dialog.h"
#include "tests/shell/InstrumentUiTest.h"

namespace main_test {

// One part of the main dialog in a main dialog of its own, made from the program's template over
// the instrument on the simulated hardware: the part binds its controls, the dialog shows them,
// and the part lays them out, as the main dialog does. A part that works through the window
// system is given the dialog's.
template <class Part>
class MainPartTest : public shell_test::InstrumentUiTest {
protected:
    MainPartTest() {
        ui.Run([this] {
            dialog = std::make_unique<ui::Dialog>(ui.System(), main_ids::kDialog);
            if constexpr (std::is_constructible_v<Part, ui::WindowSystem&>) {
                part = std::make_unique<Part>(ui.System());
            } else {
                part = std::make_unique<Part>();
            }
            part->Bind(*dialog);
            EXPECT_TRUE(dialog->Create(nullptr).ok());
            dialog->SetVisible(true);
            part->Layout();
        });
    }
    ~MainPartTest() override {
        ui.Run([this] {
            dialog->Destroy();
            part.reset();
            dialog.reset();
        });
    }

    // A button of the dialog; UI thread.
    CMyButton& Button(int controlId) {
        return *static_cast<CMyButton*>(dialog->FindDescendant(controlId));
    }

    std::unique_ptr<ui::Dialog> dialog;
    std::unique_ptr<Part> part;
};

}  // namespace main_test
