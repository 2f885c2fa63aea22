#pragma once

#include <functional>
#include <string_view>

namespace ui {
class WindowSystem;
}

// Whether somebody sits at the screen to read and close a message box: a start-up failure
// then shows its message there as well as on the report line.
enum class Attended { No, Yes };

// How the main dialog ended, for the start-up routine to say.
enum class MainDlgEnd { Quit, ExitGesture, Reboot, ExitProgram };

// The application object: the start-up sequence of the program on the user-interface thread,
// once the composition root has built the global objects, and the main dialog run modally
// until the program ends. The fonts, pictures and prefixes it creates go again with it.
class CInstrumentApp {
public:
    using Report = std::function<void(std::wstring_view line)>;

    // `report` says the program's own lines (start-up failures, how the program ended);
    // `ready` is called once the main dialog is on the screen, or a failure is about to be
    // shown.
    CInstrumentApp(ui::WindowSystem& system, Attended attended, Report report,
                   std::function<void()> ready = {});
    ~CInstrumentApp();
    CInstrumentApp(const CInstrumentApp&) = delete;
    CInstrumentApp& operator=(const CInstrumentApp&) = delete;

    // The start-up sequence and the main dialog; gives the process exit status: 0 when the main
    // dialog ran and ended, 1 when the start-up failed (its message said).
    [[nodiscard]] int InitInstance();

    // The state globals, the fonts and pictures for the user language, and the prefix texts.
    static void CreateGlobalResources();
    // Writes the board's display, web-server and launcher values where they differ and makes
    // the registry permanent when anything changed; keys the registry lacks are passed over.
    // True when it saved.
    static bool TuneSystemRegistry();

private:
    // Says the failure, shows it when somebody is there, and gives the failure status.
    int Fail(std::wstring_view text);
    void SayReady();
    void SelectLanguage();

    ui::WindowSystem& m_system;
    Attended m_attended;
    Report m_report;
    std::function<void()> m_ready;
    bool m_bResourcesCreated = false;
};
