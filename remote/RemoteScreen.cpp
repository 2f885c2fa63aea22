/*
 * Serves the program's screen to RFB viewers and turns their pointer into touches. Start sets up
 * the library and a thread; Run on that thread alternates between handling viewer messages and
 * Refresh, which copies the screen and marks the changed rows. Pointer events arrive inside
 * rfbProcessEvents, so they run on the same thread. The mutex covers starting, stopping and
 * IsRunning; Run uses m_rfb without it, which holds because Stop joins the thread before it clears
 * the pointer.
 */
#include "remote/RemoteScreen.h"

#include <arpa/inet.h>
#include <cairo.h>
#include <rfb/rfb.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/ui/screen/Screen.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 480;
// How long one pass waits for a viewer's message before it looks at the frame again.
constexpr long kPassMicroseconds = 40'000;

}  // namespace

CRemoteScreen::CRemoteScreen(const ui::Screen& screen,
                             std::function<void(const ui::InputEvent&)> input)
    : m_screen(screen), m_input(std::move(input)) {}

CRemoteScreen::~CRemoteScreen() { Stop(); }

bool CRemoteScreen::IsRunning() const {
    std::lock_guard lock(m_mutex);
    return m_rfb != nullptr;
}

plat::Status CRemoteScreen::Start(uint16_t port, bool loopbackOnly) {
    std::lock_guard lock(m_mutex);
    if (m_rfb != nullptr) {
        return plat::Status::Ok();
    }
    // The library's own lines would fill the program's terminal with every viewer's statistics.
    rfbLogEnable(FALSE);
    rfbScreenInfoPtr rfb = rfbGetScreen(nullptr, nullptr, kWidth, kHeight, 8, 3, 4);
    if (rfb == nullptr) {
        return plat::Error{0, "remote screen: no memory"};
    }
    // The library keeps a raw pointer to m_frame, so the vector must not be resized while the
    // server runs. Both buffers start out equal, and Refresh relies on their equal size.
    m_frame.assign(static_cast<size_t>(kWidth) * kHeight, 0);
    m_shown.assign(m_frame.size(), 0);
    // The frame in the layout of the screen's ARGB32 pixels, so that rows are copied as they are.
    rfb->serverFormat.redShift = 16;
    rfb->serverFormat.greenShift = 8;
    rfb->serverFormat.blueShift = 0;
    rfb->frameBuffer = reinterpret_cast<char*>(m_frame.data());
    rfb->desktopName = "testset";
    // A touch screen shows no pointer: the frame is the screen and nothing on top.
    rfb->cursor = nullptr;
    // A new viewer joins the others and does not disconnect them.
    rfb->alwaysShared = TRUE;
    rfb->port = port;
    rfb->ipv6port = 0;
    rfb->httpPort = 0;
    rfb->httpDir = nullptr;
    if (loopbackOnly) {
        rfb->listenInterface = htonl(INADDR_LOOPBACK);
    }
    // The library's callback is a plain function; PointerEvent finds its object again through this
    // field.
    rfb->screenData = this;
    rfb->ptrAddEvent = &CRemoteScreen::PointerEvent;
    rfbInitServer(rfb);
    // rfbInitServer returns nothing, so a failed bind shows only in the missing socket.
    if (rfb->listenSock == RFB_INVALID_SOCKET) {
        rfbScreenCleanup(rfb);
        return plat::Error{EADDRINUSE,
                           "remote screen: TCP port " + std::to_string(port) + " cannot be bound"};
    }
    // Set before Refresh, which marks rows through m_rfb. The stop flag must be cleared before the
    // thread starts, or Run would end at once after an earlier Stop.
    m_rfb = rfb;
    m_bStopping = false;
    Refresh();
    m_thread = std::thread([this] { Run(); });
    return plat::Status::Ok();
}

void CRemoteScreen::Stop() {
    // The thread is moved out and joined with the mutex free, so IsRunning need not wait for the
    // last pass and may be called from the input callback meanwhile. Stop itself must not be
    // called on the serving thread, which cannot join itself.
    std::thread thread;
    {
        std::lock_guard lock(m_mutex);
        if (m_rfb == nullptr) {
            return;
        }
        m_bStopping = true;
        thread = std::move(m_thread);
    }
    thread.join();
    std::lock_guard lock(m_mutex);
    rfbShutdownServer(m_rfb, TRUE);
    rfbScreenCleanup(m_rfb);
    m_rfb = nullptr;
    // The thread has ended, so the pen state can be read here without a race. The callback runs
    // with the mutex held and must not call back into Start, Stop or IsRunning.
    if (m_bPenDown && m_input) {
        // A viewer that goes with the pen down would leave the press open.
        m_input({.kind = ui::InputEvent::Kind::PenUp, .pos = m_penAt});
    }
    m_bPenDown = false;
}

void CRemoteScreen::Run() {
    while (!m_bStopping) {
        // Returns after 40 ms at the latest when no viewer sends anything, which bounds both the
        // delay of a screen change and the wait in Stop.
        rfbProcessEvents(m_rfb, kPassMicroseconds);
        Refresh();
    }
}

// Sends the rows that changed since the last pass.
void CRemoteScreen::Refresh() {
    // The surface only borrows the memory of m_shown; flushing it makes sure that the pixels are
    // there before they are compared.
    cairo_surface_t* image = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(m_shown.data()), CAIRO_FORMAT_RGB24, kWidth, kHeight,
        kWidth * 4);
    m_screen.CopyShown(image);
    cairo_surface_flush(image);
    cairo_surface_destroy(image);
    int first = -1;
    int last = -1;
    for (int y = 0; y < kHeight; ++y) {
        const size_t row = static_cast<size_t>(y) * kWidth;
        if (std::memcmp(&m_frame[row], &m_shown[row], kWidth * 4) != 0) {
            // One band from the first to the last changed row is sent: changes in rows 10 and 200
            // alone mark all of 10 to 200.
            first = first < 0 ? y : first;
            last = y;
        }
    }
    if (first < 0) {
        return;
    }
    const size_t from = static_cast<size_t>(first) * kWidth;
    const size_t to = static_cast<size_t>(last + 1) * kWidth;
    std::copy(m_shown.begin() + static_cast<std::ptrdiff_t>(from),
              m_shown.begin() + static_cast<std::ptrdiff_t>(to),
              m_frame.begin() + static_cast<std::ptrdiff_t>(from));
    // The lower edge is exclusive, hence last + 1. The copy comes first, so that the library sends
    // the new pixels.
    rfbMarkRectAsModified(m_rfb, 0, first, kWidth, last + 1);
}

void CRemoteScreen::PointerEvent(int buttonMask, int x, int y, rfbClientPtr client) {
    auto* self = static_cast<CRemoteScreen*>(client->screen->screenData);
    self->OnPointer(buttonMask, x, y);
    rfbDefaultPtrAddEvent(buttonMask, x, y, client);
}

// Compares each event with the last one to find the kind of touch. Button down at (10, 10), then
// at (900, 10), then up there gives PenDown at (10, 10), PenMove to (799, 10) and PenUp at (799,
// 10). A repeat at the same place gives nothing, nor does moving with the button up.
void CRemoteScreen::OnPointer(int buttonMask, int x, int y) {
    if (!m_input) {
        return;
    }
    const bool down = (buttonMask & 1) != 0;
    const ui::Point at{std::clamp(x, 0, kWidth - 1), std::clamp(y, 0, kHeight - 1)};
    if (down && !m_bPenDown) {
        m_input({.kind = ui::InputEvent::Kind::PenDown, .pos = at});
    } else if (down && (at.x != m_penAt.x || at.y != m_penAt.y)) {
        m_input({.kind = ui::InputEvent::Kind::PenMove, .pos = at});
    } else if (!down && m_bPenDown) {
        m_input({.kind = ui::InputEvent::Kind::PenUp, .pos = at});
    }
    m_bPenDown = down;
    m_penAt = at;
}
