#pragma once

#include <array>
#include <atomic>
#include <bitset>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/Result.h"
#include "platform/ui/base/Geometry.h"
#include "platform/ui/base/Input.h"

struct _rfbScreenInfo;

namespace ui {

class Screen;

// The host's steady clock in nanoseconds, whatever clock the program runs on.
[[nodiscard]] int64_t SteadyRealTimeNs();

struct RfbScreenOptions {
    uint16_t port = 5900;  // RFB's own
    // A numeric IPv4 or IPv6 address of this machine to take viewers on; none takes them on
    // every IPv4 interface.
    std::optional<std::string> listenAddress;
    // When set, a viewer is let in only with it (VNC authentication), otherwise without a
    // question. That authentication reads no more than the first eight characters. A few wrong
    // passwords from one address are free; after them the address waits before its next try,
    // a second, then twice as long after each further wrong one (at most a minute), and a viewer
    // that comes during the wait is put out unasked. The right password, or ten quiet minutes,
    // clear the address's count.
    std::optional<std::string> password;
    // The password guard's time, in nanoseconds of a steady clock: real time, not the program's
    // clock, which --time-scale speeds up and would give a guesser as many more tries a minute.
    // Tests give a source of their own.
    std::function<int64_t()> realTimeNs = SteadyRealTimeNs;
};

// A screen served over RFB ("VNC"): viewers see what the screen shows, overlays included, and
// their pointer and keys come back as input events, as from the SDL window: the left button is
// the pen (down, moves while down, up), the right button a right press, keys virtual keys of
// the US layout. A thread of its own sends the changed rows of the shown frame and takes the
// viewers' input; a viewer that goes leaves no press and no key down behind.
class RfbScreen {
public:
    // `input` takes the viewers' input on the server's thread (WindowSystem::DeliverInput is
    // made for that).
    RfbScreen(const Screen& screen, std::function<void(const InputEvent&)> input);
    ~RfbScreen();
    RfbScreen(const RfbScreen&) = delete;
    RfbScreen& operator=(const RfbScreen&) = delete;

    // Starts serving; running already is no error. An error (EINVAL) when the listen address is
    // no numeric address, and (EADDRINUSE) when the port cannot be bound on it: in use, or the
    // address none of this machine's.
    [[nodiscard]] plat::Status Start(const RfbScreenOptions& options);
    void Stop();
    [[nodiscard]] bool IsRunning() const;

private:
    void Run();
    void Refresh();
    void Deliver(InputEvent::Kind kind, Point at = {}, uint16_t vk = 0);
    void OnPointer(int buttonMask, int x, int y);
    void OnKey(bool down, uint32_t keysym);
    void ReleaseAll();
    // The password question's guard; the server's thread.
    [[nodiscard]] bool IsHeldOff(const std::string& peer) const;
    [[nodiscard]] bool CheckPassword(const std::string& peer, bool right);
    // The library's callbacks, which reach the screen through its server.
    struct Callbacks;

    const Screen& m_screen;
    std::function<void(const InputEvent&)> m_input;
    mutable std::mutex m_mutex;
    _rfbScreenInfo* m_rfb = nullptr;
    // What the server's settings point to while it runs.
    std::string m_address;
    std::string m_password;
    std::array<const char*, 2> m_passwords{};
    std::function<int64_t()> m_realTimeNs;
    // Wrong passwords by viewer address, for the wait before its next try; the server's thread.
    struct Failures {
        int count = 0;
        int64_t lastNs = 0;
        int64_t heldUntilNs = 0;
    };
    std::map<std::string, Failures> m_failures;
    std::vector<uint32_t> m_frame;
    std::vector<uint32_t> m_shown;
    // The viewers' input state; the server's thread only while it runs.
    bool m_penDown = false;
    bool m_rightDown = false;
    Point m_penAt{};
    std::bitset<256> m_keysDown;
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};

}  // namespace ui
