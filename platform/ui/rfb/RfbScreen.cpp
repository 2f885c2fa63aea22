/*
 * Serves the composed screen to VNC viewers through LibVNCServer and turns their pointer and keys
 * into input events. Start sets up the library's server, hooks in the callbacks and starts a
 * thread; Run then alternates between handling viewers' messages and comparing a fresh copy of the
 * screen with the frame the library sends from. The callbacks run inside rfbProcessEvents on that
 * thread, or inside Stop's shutdown once the thread is joined, so the input state and the table of
 * wrong passwords go without a lock. m_mutex guards starting, stopping and IsRunning.
 */
#include "platform/ui/rfb/RfbScreen.h"

#include <arpa/inet.h>
#include <cairo.h>
#include <rfb/rfb.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/ui/rfb/RfbKeymap.h"
#include "platform/ui/screen/Screen.h"

namespace ui {

namespace {

// How long one pass waits for a viewer's message before it looks at the frame again.
constexpr long kPassMicroseconds = 40'000;

// The password guard: wrong tries that cost nothing, the first wait and its longest, and how
// long a quiet address is remembered.
constexpr int kFreeTries = 3;
constexpr int64_t kFirstWaitNs = 1'000'000'000;
constexpr int64_t kLongestWaitNs = 60'000'000'000;
constexpr int64_t kForgetNs = 600'000'000'000;
// Reaching this many entries starts a sweep of the old ones; a new address is still recorded when
// none is old enough to go.
constexpr size_t kRememberedAddresses = 256;

// Bits of RFB's button mask: button 1 is bit 0, button 3 is bit 2.
constexpr int kLeftButton = 1;
constexpr int kRightButton = 4;

// Start sets screenData before rfbInitServer, so it is valid by the time a callback can run.
RfbScreen& Of(rfbClientPtr client) {
    return *static_cast<RfbScreen*>(client->screen->screenData);
}

}  // namespace

struct RfbScreen::Callbacks {
    static void Pointer(int buttonMask, int x, int y, rfbClientPtr client) {
        Of(client).OnPointer(buttonMask, x, y);
        // Setting ptrAddEvent replaces the library's own handler, which is called here so that its
        // record of the pointer's place stays current.
        rfbDefaultPtrAddEvent(buttonMask, x, y, client);
    }
    static void Key(rfbBool down, rfbKeySym keysym, rfbClientPtr client) {
        Of(client).OnKey(down != 0, keysym);
    }
    static rfbNewClientAction NewClient(rfbClientPtr client) {
        if (client->screen->authPasswdData != nullptr && Of(client).IsHeldOff(Peer(client))) {
            return RFB_CLIENT_REFUSE;
        }
        // Set after the check above, so that turning a viewer away does not release what another
        // one holds down.
        client->clientGoneHook = &Callbacks::ClientGone;
        return RFB_CLIENT_ACCEPT;
    }
    static rfbBool CheckPassword(rfbClientPtr client, const char* response, int length) {
        RfbScreen& screen = Of(client);
        const std::string peer = Peer(client);
        // A viewer that connected before its address had to wait gets no answer either.
        if (screen.IsHeldOff(peer)) {
            return FALSE;
        }
        // The library compares the response with the password list; the screen's CheckPassword
        // takes that verdict and keeps the address's count.
        return screen.CheckPassword(peer, rfbCheckPasswordByList(client, response, length) != 0)
                   ? TRUE
                   : FALSE;
    }
    static std::string Peer(rfbClientPtr client) {
        return client->host != nullptr ? client->host : "";
    }
    static void ClientGone(rfbClientPtr client) { Of(client).ReleaseAll(); }
};

// Steady, so setting the wall clock neither shortens nor stretches a wait.
int64_t SteadyRealTimeNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

RfbScreen::RfbScreen(const Screen& screen, std::function<void(const InputEvent&)> input)
    : m_screen(screen), m_input(std::move(input)) {}

RfbScreen::~RfbScreen() {
    // The thread uses the frame buffers and the input state, so it has to end before the members
    // go.
    Stop();
}

bool RfbScreen::IsRunning() const {
    std::lock_guard lock(m_mutex);
    return m_rfb != nullptr;
}

plat::Status RfbScreen::Start(const RfbScreenOptions& options) {
    std::lock_guard lock(m_mutex);
    if (m_rfb != nullptr) {
        return plat::Status::Ok();
    }
    in_addr ipv4{.s_addr = htonl(INADDR_ANY)};
    in6_addr ipv6{};
    const std::string address = options.listenAddress.value_or("");
    // IPv6 is tried first, then IPv4; a host name such as localhost parses as neither and gives
    // EINVAL. Without an address, ipv4 keeps INADDR_ANY.
    const bool onIpv6 = options.listenAddress && inet_pton(AF_INET6, address.c_str(), &ipv6) == 1;
    if (options.listenAddress && !onIpv6 && inet_pton(AF_INET, address.c_str(), &ipv4) != 1) {
        return plat::Error{EINVAL, "listen address '" + address + "' is no IPv4 or IPv6 address"};
    }
    // The library's own lines would fill the program's terminal with every viewer's statistics.
    rfbLogEnable(FALSE);
    // 8 bits per sample, 3 samples and 4 bytes per pixel, which makes one uint32_t of m_frame one
    // pixel.
    rfbScreenInfoPtr rfb = rfbGetScreen(nullptr, nullptr, kScreenWidth, kScreenHeight, 8, 3, 4);
    if (rfb == nullptr) {
        return plat::Error{ENOMEM, "RFB server: no memory"};
    }
    // The library gets a pointer into m_frame below, so the vector must not be resized while the
    // server runs.
    m_frame.assign(static_cast<size_t>(kScreenWidth) * kScreenHeight, 0);
    m_shown.assign(m_frame.size(), 0);
    // The frame in the layout of the screen's ARGB32 pixels, so that rows are copied as they are.
    rfb->serverFormat.redShift = 16;
    rfb->serverFormat.greenShift = 8;
    rfb->serverFormat.blueShift = 0;
    rfb->frameBuffer = reinterpret_cast<char*>(m_frame.data());
    rfb->desktopName = "testset";
    // A touch screen shows no pointer: the frame is the screen and nothing on top.
    rfb->cursor = nullptr;
    // A new viewer joins those already connected instead of putting them out.
    rfb->alwaysShared = TRUE;
    // The library listens on IPv4 and IPv6 sockets of their own: an IPv6 address takes the IPv4
    // one out.
    m_address = address;
    rfb->port = onIpv6 ? 0 : options.port;
    rfb->listenInterface = ipv4.s_addr;
    rfb->ipv6port = onIpv6 ? options.port : 0;
    rfb->listen6Interface = onIpv6 ? m_address.data() : nullptr;
    rfb->httpPort = 0;
    rfb->httpDir = nullptr;
    if (options.password) {
        m_password = *options.password;
        // The null entry ends the list that rfbCheckPasswordByList walks.
        m_passwords = {m_password.c_str(), nullptr};
        m_realTimeNs = options.realTimeNs;
        rfb->authPasswdData = m_passwords.data();
        rfb->passwordCheck = &Callbacks::CheckPassword;
    }
    rfb->screenData = this;
    rfb->ptrAddEvent = &Callbacks::Pointer;
    rfb->kbdAddEvent = &Callbacks::Key;
    rfb->newClientHook = &Callbacks::NewClient;
    rfbInitServer(rfb);
    // rfbInitServer returns no result, so a failed bind shows only in the socket. m_rfb is still
    // null here, so the object stays stopped and Start can be tried again.
    if ((onIpv6 ? rfb->listen6Sock : rfb->listenSock) == RFB_INVALID_SOCKET) {
        rfbScreenCleanup(rfb);
        return plat::Error{EADDRINUSE, "TCP port " + std::to_string(options.port) +
                                           (options.listenAddress ? " of " + address : "") +
                                           " cannot be bound"};
    }
    m_rfb = rfb;
    m_failures.clear();
    m_stopping = false;
    // Needs m_rfb set; it fills the frame before the thread serves a first viewer.
    Refresh();
    m_thread = std::thread([this] { Run(); });
    return plat::Status::Ok();
}

// The thread is joined with m_mutex released, so IsRunning does not block for the rest of a pass.
// Not to be called from the input callback on the server's thread, since a thread cannot join
// itself.
void RfbScreen::Stop() {
    std::thread thread;
    {
        std::lock_guard lock(m_mutex);
        if (m_rfb == nullptr) {
            return;
        }
        m_stopping = true;
        thread = std::move(m_thread);
    }
    thread.join();
    std::lock_guard lock(m_mutex);
    // Closing the viewers' connections releases what they hold down.
    rfbShutdownServer(m_rfb, TRUE);
    rfbScreenCleanup(m_rfb);
    m_rfb = nullptr;
}

void RfbScreen::Run() {
    // m_rfb is read without the lock because Stop clears it only after joining this thread. With
    // quiet viewers a pass takes about 40 ms, which bounds how long a stop or a changed frame
    // waits to be noticed.
    while (!m_stopping) {
        rfbProcessEvents(m_rfb, kPassMicroseconds);
        Refresh();
    }
}

// Sends the rows that changed since the last pass.
void RfbScreen::Refresh() {
    // The surface draws straight into m_shown, which must outlive it; 4 bytes per pixel give rows
    // without padding, as the comparison below expects.
    cairo_surface_t* image = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(m_shown.data()), CAIRO_FORMAT_RGB24, kScreenWidth,
        kScreenHeight, kScreenWidth * 4);
    m_screen.CopyShown(image);
    cairo_surface_flush(image);
    cairo_surface_destroy(image);
    // The changes become one band from the first to the last differing row: if rows 10 and 300
    // differ, rows 10 to 300 are copied and marked, with 301 as the exclusive end.
    int first = -1;
    int last = -1;
    for (int y = 0; y < kScreenHeight; ++y) {
        const size_t row = static_cast<size_t>(y) * kScreenWidth;
        if (std::memcmp(&m_frame[row], &m_shown[row], kScreenWidth * 4) != 0) {
            first = first < 0 ? y : first;
            last = y;
        }
    }
    if (first < 0) {
        return;
    }
    const size_t from = static_cast<size_t>(first) * kScreenWidth;
    const size_t to = static_cast<size_t>(last + 1) * kScreenWidth;
    std::copy(m_shown.begin() + static_cast<std::ptrdiff_t>(from),
              m_shown.begin() + static_cast<std::ptrdiff_t>(to),
              m_frame.begin() + static_cast<std::ptrdiff_t>(from));
    rfbMarkRectAsModified(m_rfb, 0, first, kScreenWidth, last + 1);
}

bool RfbScreen::IsHeldOff(const std::string& peer) const {
    const auto found = m_failures.find(peer);
    // An unknown address is not held off, and the wait is over at heldUntilNs itself.
    return found != m_failures.end() && m_realTimeNs() < found->second.heldUntilNs;
}

bool RfbScreen::CheckPassword(const std::string& peer, bool right) {
    if (right) {
        m_failures.erase(peer);
        return true;
    }
    const int64_t now = m_realTimeNs();
    if (m_failures.size() >= kRememberedAddresses) {
        std::erase_if(m_failures, [now](const auto& entry) {
            return now - entry.second.lastNs > kForgetNs && now >= entry.second.heldUntilNs;
        });
    }
    Failures& failures = m_failures[peer];
    if (now - failures.lastNs > kForgetNs) {
        failures.count = 0;
    }
    ++failures.count;
    failures.lastNs = now;
    if (failures.count >= kFreeTries) {
        // The third wrong try waits 1 s, the fourth 2 s, the eighth 32 s; from the ninth on, 64 s
        // is cut to 60 s. Capping the doublings at 6 keeps the shift from overflowing however high
        // the count goes.
        const int doublings = std::min(failures.count - kFreeTries, 6);
        failures.heldUntilNs = now + std::min(kFirstWaitNs << doublings, kLongestWaitNs);
    }
    return false;
}

void RfbScreen::Deliver(InputEvent::Kind kind, Point at, uint16_t vk) {
    if (m_input) {
        m_input({.kind = kind, .pos = at, .vk = vk});
    }
}

// The mask holds the buttons' whole state, not a change, so presses and releases come from
// comparing it with the last one. Places off the screen are clamped: x = 805 becomes 799.
void RfbScreen::OnPointer(int buttonMask, int x, int y) {
    const Point at{std::clamp(x, 0, kScreenWidth - 1), std::clamp(y, 0, kScreenHeight - 1)};
    const bool pen = (buttonMask & kLeftButton) != 0;
    if (pen != m_penDown) {
        Deliver(pen ? InputEvent::Kind::PenDown : InputEvent::Kind::PenUp, at);
    } else if (pen && (at.x != m_penAt.x || at.y != m_penAt.y)) {
        Deliver(InputEvent::Kind::PenMove, at);
    }
    m_penDown = pen;
    // Kept with the pen up too, so that ReleaseAll can let go of the right button where the
    // pointer last was.
    m_penAt = at;
    const bool right = (buttonMask & kRightButton) != 0;
    if (right != m_rightDown) {
        Deliver(right ? InputEvent::Kind::RightDown : InputEvent::Kind::RightUp, at);
        m_rightDown = right;
    }
}

void RfbScreen::OnKey(bool down, uint32_t keysym) {
    const std::optional<uint16_t> key = VirtualKeyFromKeysym(keysym);
    if (!key) {
        return;
    }
    // Needs a key below 256, as bitset::set throws beyond that. A repeated down is delivered again
    // and still takes just one release.
    m_keysDown.set(*key, down);
    Deliver(down ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp, {}, *key);
}

void RfbScreen::ReleaseAll() {
    // An empty mask at the last place yields PenUp and RightUp only for what is down, so a second
    // call delivers nothing.
    OnPointer(0, m_penAt.x, m_penAt.y);
    for (size_t key = 0; key < m_keysDown.size(); ++key) {
        if (m_keysDown.test(key)) {
            m_keysDown.reset(key);
            Deliver(InputEvent::Kind::KeyUp, {}, static_cast<uint16_t>(key));
        }
    }
}

}  // namespace ui
