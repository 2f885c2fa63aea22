// The remote screen: "VNC 1" serves the program's screen over RFB; a viewer (libvncclient)
// reads the frame the program shows and taps an application button; "VNC 0" ends it.
#include <arpa/inet.h>
#include <cairo.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <rfb/rfbclient.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "testkit/LoopbackClient.h"
#include "testrecord/DataGlobals.h"
#include "tests/platform/base/FilesTestSupport.h"
#include "tests/program/MainDlgFixture.h"

namespace program_test {
namespace {

void Silent(const char*, ...) {}

// A viewer of the remote screen: its frame as 0x00RRGGBB pixels.
class Viewer {
public:
    explicit Viewer(uint16_t port) {
        rfbClientLog = rfbClientErr = Silent;
        m_client = rfbGetClient(8, 3, 4);
        free(m_client->serverHost);
        m_client->serverHost = strdup("127.0.0.1");
        m_client->serverPort = port;
        // Lossless encodings only: the frame is compared pixel for pixel.
        m_client->appData.encodingsString = "zrle hextile raw";
        m_client->appData.enableJPEG = FALSE;
        int argc = 0;
        m_bConnected = rfbInitClient(m_client, &argc, nullptr) != FALSE;
        if (!m_bConnected) {
            m_client = nullptr;  // rfbInitClient frees it on failure
        }
    }
    ~Viewer() {
        if (m_client != nullptr) {
            // The frame is the client's own allocation; the clean-up leaves it.
            free(m_client->frameBuffer);
            m_client->frameBuffer = nullptr;
            rfbClientCleanup(m_client);
        }
    }
    Viewer(const Viewer&) = delete;
    Viewer& operator=(const Viewer&) = delete;

    [[nodiscard]] bool IsConnected() const { return m_bConnected; }

    // Takes the server's messages until the frame equals `expected`; false when a hundred
    // messages have come without that.
    bool ReadUntil(const std::vector<uint32_t>& expected) {
        for (int i = 0; i < 100; ++i) {
            if (Frame() == expected) {
                return true;
            }
            if (WaitForMessage(m_client, 500'000) > 0 && !HandleRFBServerMessage(m_client)) {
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

    void Tap(ui::Point p) {
        SendPointerEvent(m_client, p.x, p.y, 1);
        SendPointerEvent(m_client, p.x, p.y, 0);
    }

private:
    rfbClient* m_client = nullptr;
    bool m_bConnected = false;
};

// The program's screenshot as 0x00RRGGBB pixels.
std::vector<uint32_t> Screenshot(ui::TestDriver& d, const std::filesystem::path& png) {
    EXPECT_TRUE(d.Screenshot(png).ok());
    cairo_surface_t* image = cairo_image_surface_create_from_png(png.c_str());
    const int width = cairo_image_surface_get_width(image);
    const int height = cairo_image_surface_get_height(image);
    const int stride = cairo_image_surface_get_stride(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    std::vector<uint32_t> pixels;
    for (int y = 0; y < height; ++y) {
        const auto* row =
            reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            pixels.push_back(row[x] & 0xFFFFFF);
        }
    }
    cairo_surface_destroy(image);
    return pixels;
}

class RemoteScreenTest : public MainDlgTest {
protected:
    RemoteScreenTest() : RemoteScreenTest(testkit::FreeLoopbackPort()) {}
    explicit RemoteScreenTest(uint16_t screenPort)
        : MainDlgTest(TestProgram::Options{.remote = true, .remoteScreenPort = screenPort}),
          m_screenPort(screenPort) {}

    const uint16_t m_screenPort;
    plat::test::TempFolder m_folder;
};

TEST_F(RemoteScreenTest, AViewerSeesTheScreenAndItsTapSwitchesTheApplication) {
    testkit::LoopbackClient control(m_program.RemotePort());
    EXPECT_EQ(control.Ask("VNC?\r\n"), "0\r\n");
    EXPECT_EQ(control.Ask("VNC 1;VNC 1;VNC?\r\n"), "1\r\n");
    {
        Viewer viewer(m_screenPort);
        ASSERT_TRUE(viewer.IsConnected());
        EXPECT_TRUE(viewer.ReadUntil(Screenshot(d, m_folder.Path() / "before.png")));

        const ui::Rect button = d.ScreenRect(Ctl(kAppButtons[APP_TR]));
        viewer.Tap({(button.left + button.right) / 2, (button.top + button.bottom) / 2});
        EXPECT_TRUE(m_program.RunUntil([] { return g_nActiveApp == APP_TR; }, 5'000, 50));
        d.Settle();
        EXPECT_TRUE(viewer.ReadUntil(Screenshot(d, m_folder.Path() / "after.png")))
            << "the viewer follows the change";
    }
    EXPECT_EQ(control.Ask("VNC 0;VNC?\r\n"), "0\r\n");
    Viewer refused(m_screenPort);
    EXPECT_FALSE(refused.IsConnected());
}

}  // namespace
}  // namespace program_test
