// The remote control over loopback with a user-interface queue that nobody serves: what it
// answers without the user-interface thread, and what waits for it.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "platform/ui/core/MessageQueue.h"
#include "platform/ui/core/UiExecutor.h"
#include "remote/RemoteControl.h"
#include "remote/RemoteState.h"
#include "testkit/LoopbackClient.h"

namespace {

// "Mode?" reads the remote state's flag alone and is answered at once, also while the user
// interface is busy. A block with one command of the user-interface thread goes there whole,
// its "Mode?" too, so that the commands keep their order; once the user interface has ended,
// such a block finds nobody to run it and answers nothing, and "Mode?" still answers.
TEST(RemoteControl, AnswersModeWithoutWaitingForTheUserInterface) {
    const auto queue = std::make_shared<ui::MessageQueue>();
    CRemoteState state;
    CRemoteControl control(state, CRemoteHost{}, ui::UiExecutor(queue, std::thread::id{}));
    ASSERT_TRUE(control.Start({.port = 0, .address = "127.0.0.1"}));
    testkit::LoopbackClient client(control.Server().Port());
    EXPECT_EQ(client.Ask("Mode?\r\n"), "Local\r\n");
    EXPECT_EQ(client.Ask("Mode?;Unknown?;mode?\r\n", 2), "Local\r\nLocal\r\n");

    ASSERT_TRUE(client.Send("Mode?;Testing?\r\n"));
    for (int i = 0; i < 1000 && !queue->HasPosted(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(queue->HasPosted());
    EXPECT_EQ(client.ReadAvailable(100), "");
    queue->Close();
    EXPECT_EQ(client.ReadAvailable(100), "");
    EXPECT_EQ(client.Ask("Mode?\r\n"), "Local\r\n");
}

}  // namespace
