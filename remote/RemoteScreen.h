#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/base/Result.h"
#include "platform/ui/base/Input.h"

namespace ui {
class Screen;
}

struct _rfbScreenInfo;

// The remote screen ("VNC"): the program serves its own 800 x 480 screen over RFB, so that a
// viewer on the PC sees what the operator sees; the viewer's pointer becomes touches (left
// button down, moves while down, up). A thread of its own sends the changed rows of the shown
// frame and takes the viewers' input.
class CRemoteScreen {
public:
    static constexpr uint16_t kDefaultPort = 5900;

    // `input` takes the touches (any thread, as the window system's DeliverInput does).
    CRemoteScreen(const ui::Screen& screen, std::function<void(const ui::InputEvent&)> input);
    ~CRemoteScreen();
    CRemoteScreen(const CRemoteScreen&) = delete;
    CRemoteScreen& operator=(const CRemoteScreen&) = delete;

    // Starts serving; running already is no error. An error when the port cannot be bound.
    plat::Status Start(uint16_t port = kDefaultPort, bool loopbackOnly = false);
    void Stop();
    [[nodiscard]] bool IsRunning() const;

private:
    void Run();
    void Refresh();
    void OnPointer(int buttonMask, int x, int y);
    static void PointerEvent(int buttonMask, int x, int y, struct _rfbClientRec* client);

    const ui::Screen& m_screen;
    std::function<void(const ui::InputEvent&)> m_input;
    mutable std::mutex m_mutex;
    _rfbScreenInfo* m_rfb = nullptr;
    std::vector<uint32_t> m_frame;
    std::vector<uint32_t> m_shown;
    bool m_bPenDown = false;
    ui::Point m_penAt{};
    std::atomic<bool> m_bStopping{false};
    std::thread m_thread;
};
