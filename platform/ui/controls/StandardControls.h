#pragma once

namespace ui {

class ControlFactory;

// Registers every standard control by the class name dialog templates give it.
void RegisterStandardControls(ControlFactory& factory);

}  // namespace ui
