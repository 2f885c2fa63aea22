// The remote screen: "VNC 1" serves the program's screen over RFB; a viewer (libvncclient)
// reads the frame the program shows and taps an application button; "VNC 0" ends it.
#include <arpa/inet.h>
#include <cairo.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "main/MainDlgIds.h"
#include "testkit/LoopbackClient.h"
#include "testkit/TempFolder.h"
#include "testrecord/DataGlobals.h"
#include "tests/platform/base/FilesTestSupport.h"
#include "tests/platform/ui/RfbViewer.h"
#include "tests/program/MainDlgFixture.h"

namespace program_test {
namespace {

// The program's screenshot as 0x00RRGGBB pixels.
std::vector<uint32_t> Screenshot(ui::TestDriver& d, const std::filesystem::path& png) {
    EXPECT_TRUE(d.Screenshot(png).ok());
    cairo_surface_t* image = cairo_image_surface_create_from_png(png.c_str());
    const int width = cairo_image_surface_get_width(image);
    const int height = cairo_image_surface_get_height(image);
    // Cairo may pad a row beyond width times four bytes, so each row is found by its stride in
    // bytes and only the first `width` pixels of it are read.
    const int stride = cairo_image_surface_get_stride(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    std::vector<uint32_t> pixels;
    for (int y = 0; y < height; ++y) {
        const auto* row =
            reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            // The top byte is alpha or unused, depending on the surface's format, and is dropped
            // so that only colour is compared: 0xFF336699 becomes 0x336699.
            pixels.push_back(row[x] & 0xFFFFFF);
        }
    }
    // The surface owns the memory behind `data`, so it goes only after the pixels have been copied
    // out.
    cairo_surface_destroy(image);
    return pixels;
}

class RemoteScreenTest : public MainDlgTest {
protected:
    // The port is picked before the program starts, because the program's options and the viewers
    // must name the same one.
    RemoteScreenTest() : RemoteScreenTest(testkit::FreeLoopbackPort()) {}
    explicit RemoteScreenTest(uint16_t screenPort,
                              std::optional<std::string> password = std::nullopt)
        : MainDlgTest(TestProgram::Options{.remote = true,
                                           .remoteScreenPort = screenPort,
                                           .screenPassword = std::move(password)}),
          m_screenPort(screenPort) {}

    const uint16_t m_screenPort;
    testkit::TempFolder m_folder;
};

TEST_F(RemoteScreenTest, AViewerSeesTheScreenAndItsTapSwitchesTheApplication) {
    testkit::LoopbackClient control(m_program.RemotePort());
    EXPECT_EQ(control.Ask("VNC?\r\n"), "0\r\n");
    // Asking for the screen twice leaves it on. Only the query answers, so the whole line yields a
    // single reply.
    EXPECT_EQ(control.Ask("VNC 1;VNC 1;VNC?\r\n"), "1\r\n");
    {
        // The block ends this viewer's life before "VNC 0" is sent, so the switch-off is tested
        // with no viewer object left.
        ui::test::RfbViewer viewer(m_screenPort);
        ASSERT_TRUE(viewer.IsConnected());
        EXPECT_TRUE(viewer.ReadUntil(Screenshot(d, m_folder.Path() / "before.png")));

        const ui::Rect button = d.ScreenRect(Ctl(main_ids::kAppButtons[APP_TR]));
        // The tap goes to the button's centre in screen coordinates: edges at 100 and 180 give
        // 140.
        viewer.Tap({(button.left + button.right) / 2, (button.top + button.bottom) / 2});
        // The tap reaches the program over a socket, so the switch is waited for instead of being
        // checked at once.
        EXPECT_TRUE(m_program.RunUntil([] { return g_nActiveApp == APP_TR; }, 5'000, 50));
        // Pending work is finished first, so that the screenshot holds the switched application's
        // final picture.
        d.Settle();
        EXPECT_TRUE(viewer.ReadUntil(Screenshot(d, m_folder.Path() / "after.png")))
            << "the viewer follows the change";
    }
    EXPECT_EQ(control.Ask("VNC 0;VNC?\r\n"), "0\r\n");
    // A fresh connection shows that the port itself no longer serves.
    ui::test::RfbViewer refused(m_screenPort);
    EXPECT_FALSE(refused.IsConnected());
}

// The owner's password: "VNC 1" serves the screen only to a viewer that gives it.
class RemoteScreenPasswordTest : public RemoteScreenTest {
protected:
    RemoteScreenPasswordTest() : RemoteScreenTest(testkit::FreeLoopbackPort(), "s3cret") {}
};

TEST_F(RemoteScreenPasswordTest, OnlyAViewerWithThePasswordSeesTheScreen) {
    testkit::LoopbackClient control(m_program.RemotePort());
    EXPECT_EQ(control.Ask("VNC 1;VNC?\r\n"), "1\r\n");
    // Both refused viewers, one without a password and one with a wrong one, are temporaries, each
    // gone before the next connects.
    EXPECT_FALSE(ui::test::RfbViewer(m_screenPort).IsConnected());
    EXPECT_FALSE(ui::test::RfbViewer(m_screenPort, "guess").IsConnected());
    ui::test::RfbViewer viewer(m_screenPort, "s3cret");
    ASSERT_TRUE(viewer.IsConnected());
    EXPECT_TRUE(viewer.ReadUntil(Screenshot(d, m_folder.Path() / "shown.png")));
}

}  // namespace
}  // namespace program_test
