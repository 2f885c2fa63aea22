#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace ui {

class Window;

// Makes the window of a template control by its class name ("Button", "Static", the shell's
// graph window...). Class names compare without regard to case, as template authors wrote them
// in either. A class nobody registered gets a plain Window that keeps the template's data, so a
// dialog whose controls are not all implemented still opens and lays out.
class ControlFactory {
public:
    using Maker = std::function<std::unique_ptr<Window>()>;

    // A later registration of the same class replaces the earlier one.
    void RegisterClass(std::string_view className, Maker maker);
    bool IsRegistered(std::string_view className) const;
    std::unique_ptr<Window> Create(std::string_view className) const;

private:
    struct NoCaseLess {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const;
    };

    std::map<std::string, Maker, NoCaseLess> m_makers;
};

}  // namespace ui
