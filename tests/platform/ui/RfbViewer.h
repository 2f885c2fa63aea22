#pragma once

// A viewer of a screen served over RFB (libvncclient): its frame as 0x00RRGGBB pixels, and
// its pointer and keys.

#include <rfb/rfbclient.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/base/Geometry.h"

namespace ui::test {

class RfbViewer {
public:
    // Connects to 127.0.0.1 at `port`, answering a password question with `password` (none:
    // no answer, and the client gives up).
    explicit RfbViewer(uint16_t port, std::optional<std::string> password = std::nullopt)
        : m_password(std::move(password)) {
        rfbClientLog = rfbClientErr = Silent;
        m_client = rfbGetClient(8, 3, 4);
        free(m_client->serverHost);
        m_client->serverHost = strdup("127.0.0.1");
        m_client->serverPort = port;
        // Lossless encodings only: the frame is compared pixel for pixel.
        m_client->appData.encodingsString = "zrle hextile raw";
        m_client->appData.enableJPEG = FALSE;
        rfbClientSetClientData(m_client, &kPasswordTag, this);
        m_client->GetPassword = &RfbViewer::Password;
        int argc = 0;
        m_bConnected = rfbInitClient(m_client, &argc, nullptr) != FALSE;
        if (!m_bConnected) {
            m_client = nullptr;  // rfbInitClient frees it on failure
        }
    }
    ~RfbViewer() {
        if (m_client != nullptr) {
            // The frame is the client's own allocation; the clean-up leaves it.
            free(m_client->frameBuffer);
            m_client->frameBuffer = nullptr;
            rfbClientCleanup(m_client);
        }
    }
    RfbViewer(const RfbViewer&) = delete;
    RfbViewer& operator=(const RfbViewer&) = delete;

    [[nodiscard]] bool IsConnected() const { return m_bConnected; }

    // Takes the server's messages until the frame equals `expected`; false when a hundred
    // messages have come without that.
    bool ReadUntil(const std::vector<uint32_t>& expected) {
        for (int i = 0; i < 100; ++i) {
            if (Frame() == expected) {
                return true;
            }
            // The client reads ahead: messages it holds already leave nothing on the socket to
            // wait for.
            const bool held = m_client->buffered > 0;
            if ((held || WaitForMessage(m_client, 500'000) > 0) &&
                !HandleRFBServerMessage(m_client)) {
                return false;
            }
        }
        return Frame() == expected;
    }

    [[nodiscard]] std::vector<uint32_t> Frame() const {
        std::vector<uint32_t> pixels(static_cast<size_t>(m_client->width) * m_client->height);
        const uint8_t* bytes = m_client->frameBuffer;
        for (size_t i = 0; i < pixels.size(); ++i) {
            // The client's default format: red, green, blue bytes in that order.
            pixels[i] = (uint32_t{bytes[4 * i]} << 16) | (uint32_t{bytes[4 * i + 1]} << 8) |
                        bytes[4 * i + 2];
        }
        return pixels;
    }

    // The buttons held at p: 1 left, 4 right.
    void Pointer(ui::Point p, int buttonMask) { SendPointerEvent(m_client, p.x, p.y, buttonMask); }
    void Tap(ui::Point p) {
        Pointer(p, 1);
        Pointer(p, 0);
    }
    void Press(uint32_t keysym) { SendKeyEvent(m_client, keysym, TRUE); }
    void Release(uint32_t keysym) { SendKeyEvent(m_client, keysym, FALSE); }

private:
    static void Silent(const char*, ...) {}
    static char* Password(rfbClient* client) {
        const auto* self =
            static_cast<const RfbViewer*>(rfbClientGetClientData(client, &kPasswordTag));
        // The client frees an answer it goes on with, but gives up on an empty one without
        // freeing it: no password is no answer.
        return self->m_password && !self->m_password->empty() ? strdup(self->m_password->c_str())
                                                              : nullptr;
    }

    static inline int kPasswordTag = 0;
    std::optional<std::string> m_password;
    rfbClient* m_client = nullptr;
    bool m_bConnected = false;
};

}  // namespace ui::test
