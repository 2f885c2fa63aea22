#pragma once

#include "tests/program/MainDlgFixture.h"
#include "tests/program/RemoteRunClient.h"

namespace program_test {

// The whole program at its main dialog with its remote control listening, on the factory
// definition or the options given (which start the remote control), and a client connected.
class RemoteMainDlgTest : public MainDlgTest {
protected:
    RemoteMainDlgTest() : RemoteMainDlgTest(TestProgram::Options{.remote = true}) {}
    explicit RemoteMainDlgTest(const TestProgram::Options& options) : MainDlgTest(options) {}

    void SetUp() override {
        MainDlgTest::SetUp();
        ASSERT_TRUE(m_client.Connect(m_program.RemotePort()));
    }

    RemoteRunClient m_client{d};
};

}  // namespace program_test
