#pragma once

#include <array>

#include "foundation/ui/MyButton.h"

struct CConnectionOffer;
namespace ui {
class Dialog;
class WindowSystem;
}  // namespace ui

// The definition in the top bar of the main dialog: the five winding buttons, which show the
// windings' connections and vector groups and edit them directly through the connection chooser
// and the vector group picker, and the definition button, which opens the definition dialog. A
// change of one winding makes the rest of the definition consistent with it.
class CDutButtons {
public:
    explicit CDutButtons(ui::WindowSystem& system) : m_system(system) {}

    void Bind(ui::Dialog& dialog);
    void Layout();
    // The winding buttons' bitmaps from the definition.
    void Redraw();
    // Which buttons may be used, as the instrument and the measured results stand.
    void Update();
    // The buttons give way to a banner over the top bar.
    void SetVisible(bool visible);
    // A press of one of the buttons; false for another control.
    bool OnCommand(int controlId);
    // A definition changed elsewhere than here: the whole chain, as if each winding had changed.
    void FollowWholeDefinition();

private:
    // The five winding buttons, in the order in which a change of the definition goes through
    // them.
    enum class WindingButton { Connection0, Connection1, VectorGroup1, Connection2, VectorGroup2 };

    [[nodiscard]] CMyButton& ButtonOf(WindingButton button);
    void Redraw(WindingButton button);
    // Makes the rest of the definition consistent with the value of `button`, which changed.
    void Follow(WindingButton button);
    void FollowConnection0();
    void FollowConnection1();
    void FollowConnection2();
    void OnConnectionButton(int winding);
    [[nodiscard]] static CConnectionOffer ConnectionOffer(int winding);
    void OnVectorGroupButton(int winding);
    static void OnDefinitionButton();

    ui::WindowSystem& m_system;
    // Definition 10016, then the winding buttons 10011 to 10015.
    std::array<CMyButton, 6> m_buttons;
};
