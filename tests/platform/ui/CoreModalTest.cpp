/*
 * Runs chains of modal dialogs whose loops nest on one thread's stack and checks how they end. The
 * fixture registers one template per depth and builds five dialogs; each opens the next from a
 * message handler, so a handler stays blocked in RunModal until everything inside it has ended.
 * RunChain opens the chain, runs a step in the innermost dialog's start and returns the outermost
 * code. Codes enter the shared log as the loops unwind, so the log gives the order of return.
 * Further tests watch the owner, the focus, the pen capture and calls from another thread while a
 * modal loop runs.
 */
#include <gtest/gtest.h>

#include <thread>

#include "CoreTestWindows.h"
#include "platform/ui/core/Dialog.h"

namespace ui::testing {
namespace {

using ModalLog = std::vector<std::string>;

constexpr uint32_t kOpenNext = msg::kPrivateBase + 1;
constexpr uint32_t kEnd = msg::kPrivateBase + 2;
constexpr uint32_t kRemoteModeChanged = msg::kPrivateBase + 40;
constexpr int kDepth = 5;
// Depths count from 1, so the registered templates are 601 to 605 and 600 itself stays unused.
constexpr int kFirstTemplate = 600;
// Equal to the first template's id without a clash: template ids are looked up in the resources,
// control ids among a window's descendants.
constexpr int kControlId = 601;

constexpr ControlTemplate kControls[] = {
    {kControlId, "Button", style::kVisible, 0, L"OK", {10, 10, 90, 40}},
};

// Dialog k of a chain: each opens the next from a posted message, so every dialog runs in its
// own nested loop.
class ChainDialog : public Dialog {
public:
    // The chain is still being filled when a dialog is constructed, so the constructor keeps just
    // the reference; the kOpenNext handler reads the vector when its message arrives.
    ChainDialog(WindowSystem& system, int depth, std::vector<std::unique_ptr<ChainDialog>>& chain,
                ModalLog& log)
        : Dialog(system, kFirstTemplate + depth), m_depth(depth), m_chain(chain), m_log(log) {
        OnMessage(kOpenNext, [this](const Message&) {
            // The vector counts from 0 and depths from 1, so index m_depth is the next dialog:
            // depth 2 opens index 2, which is dialog 3. The deepest dialog must not get this
            // message, as index 5 lies past the end. The call blocks until the inner dialog has
            // ended, so its log line is written on the way back out.
            const int code = m_chain[m_depth]->RunModal();
            m_log.push_back(std::to_string(m_depth + 1) + " returned " + std::to_string(code));
            if (endAfterInner) {
                EndDialog(m_depth);
            }
            return 0;
        });
        OnMessage(kEnd, [this](const Message& m) {
            EndDialog(static_cast<int>(m.w));
            return 0;
        });
        OnMessage(kRemoteModeChanged, [this](const Message&) {
            EndDialog(0);
            return 0;
        });
    }

    // Called with the dialog's depth from OnInitDialog. What it posts is handled later by a loop,
    // not inside the start.
    std::function<void(int depth)> onInit;
    // When set, the return of the inner dialog also ends this one, with its own depth as the code.
    bool endAfterInner = false;

protected:
    bool OnInitDialog() override {
        if (onInit) {
            onInit(m_depth);
        }
        return true;
    }

private:
    int m_depth;
    std::vector<std::unique_ptr<ChainDialog>>& m_chain;
    ModalLog& m_log;
};

class CoreModal : public ::testing::Test, public CoreFixtureBase {
protected:
    void SetUp() override {
        for (int depth = 1; depth <= kDepth; ++depth) {
            const int x = depth * 20;
            ASSERT_TRUE(system->Resources()
                            .Add({kFirstTemplate + depth, style::kPopup | style::kThinBorder, 0,
                                  Rect{x, x, x + 300, x + 200}, L"Chain", kControls})
                            .ok());
        }
        // Built in depth order, because At and the kOpenNext handler find a dialog by its
        // position.
        for (int depth = 1; depth <= kDepth; ++depth) {
            chain.push_back(std::make_unique<ChainDialog>(*system, depth, chain, log));
        }
    }

    ChainDialog& At(int depth) { return *chain[depth - 1]; }

    // Opens the chain to full depth, then runs `atDepth` in the innermost dialog's start.
    int RunChain(const std::function<void()>& atDepth) {
        // These callbacks hold atDepth by reference and stay set after the return, so the deepest
        // dialog must not be started again until another RunChain or a test has replaced them.
        for (auto& dialog : chain) {
            dialog->onInit = [&](int depth) {
                if (depth < kDepth) {
                    At(depth).Post(kOpenNext);
                } else {
                    atDepth();
                }
            };
        }
        // Blocks until the whole chain has unwound. Dialog 1 was opened by no other dialog, so its
        // log line is added here instead of in a handler.
        const int code = At(1).RunModal();
        log.push_back("1 returned " + std::to_string(code));
        return code;
    }

    // A member of the derived fixture, so the dialogs are destroyed before the system and the log
    // in the base, which they refer to.
    std::vector<std::unique_ptr<ChainDialog>> chain;
};

TEST_F(CoreModal, FiveNestedLoopsEndInnerFirst) {
    for (auto& dialog : chain) {
        dialog->endAfterInner = true;
    }
    // A single message starts the unwinding: dialog 5 ends with 5, the handler of dialog 4 logs
    // that and ends itself with 4, and so on out to dialog 1.
    const int code = RunChain([&] { At(kDepth).Post(kEnd, kDepth); });
    EXPECT_EQ(code, 1);
    EXPECT_EQ(log, (ModalLog{"5 returned 5", "4 returned 4", "3 returned 3", "2 returned 2",
                             "1 returned 1"}));
}

TEST_F(CoreModal, AnOuterEndWaitsUntilTheInnerLoopsHaveUnwound) {
    std::vector<bool> runningAfterEnd;
    // The innermost loop dispatches this message while the RunModal of dialog 1 waits at the
    // bottom of the stack, so both dialogs should still count as running after EndDialog.
    At(1).OnMessage(kEnd, [&](const Message& m) {
        At(1).EndDialog(static_cast<int>(m.w));
        // Ending does not pull the loops above it down.
        runningAfterEnd.push_back(At(1).IsRunningModal() && At(kDepth).IsRunningModal());
        return 0;
    });
    const int code = RunChain([&] {
        // Outer ones first; 4 and 2 only after 5 has gone.
        for (int depth : {1, 3, 5, 4, 2}) {
            At(depth).Post(kEnd, depth * 10);
        }
    });
    EXPECT_EQ(code, 10);
    EXPECT_EQ(runningAfterEnd, std::vector<bool>{true});
    EXPECT_EQ(log, (ModalLog{"5 returned 50", "4 returned 40", "3 returned 30", "2 returned 20",
                             "1 returned 10"}));
}

TEST_F(CoreModal, EveryOpenDialogEndsItselfOnARemoteModeChangeEvenOuterFirst) {
    // The same dialogs run twice, so each must be able to start again after it has ended. Without
    // the clear, the second round would compare ten entries with five.
    for (bool broadcast : {false, true}) {
        log.clear();
        const int code = RunChain([&] {
            if (broadcast) {
                EXPECT_TRUE(system->Broadcast(kRemoteModeChanged));
            } else {
                for (int depth = 1; depth <= kDepth; ++depth) {
                    At(depth).Post(kRemoteModeChanged);
                }
            }
        });
        EXPECT_EQ(code, 0);
        EXPECT_EQ(log, (ModalLog{"5 returned 0", "4 returned 0", "3 returned 0", "2 returned 0",
                                 "1 returned 0"}))
            << (broadcast ? "broadcast" : "posted outer first");
    }
}

TEST_F(CoreModal, QuitEndsEveryLoopWithZero) {
    // With this off no handler calls EndDialog, so Quit alone has to bring the loops down.
    for (auto& dialog : chain) {
        dialog->endAfterInner = false;
    }
    const int code = RunChain([&] { system->Quit(5); });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(log, (ModalLog{"5 returned 0", "4 returned 0", "3 returned 0", "2 returned 0",
                             "1 returned 0"}));
    // The status given to Quit is kept by the system and is not a dialog result: the loops return
    // 0 while QuitStatus gives 5.
    EXPECT_EQ(system->QuitStatus(), 5);
    EXPECT_EQ(At(1).RunModal(), 0) << "a loop started after Quit ends at once";
}

TEST_F(CoreModal, TheOwnerIsDisabledWhileAModalDialogRunsAndTheFocusComesBack) {
    std::vector<std::string> seen;
    Window* focusedControl = nullptr;
    // Replaces what RunChain would set up: dialog 1 opens just dialog 2, which records the state
    // of its owner from inside its own start and then ends with 2.
    for (auto& dialog : chain) {
        dialog->onInit = [&](int depth) {
            if (depth == 1) {
                // The button exists once the dialog has been created, so its pointer is fetched in
                // the start and used by the handler below.
                focusedControl = At(1).FindDescendant(kControlId);
                At(1).Post(kOpenNext);
                return;
            }
            seen.push_back("owner enabled " + std::to_string(At(depth - 1).IsEnabled()));
            seen.push_back("modal is " + std::to_string(system->InnermostModal() == &At(depth)));
            At(depth).Post(kEnd, 2);
        };
    }
    At(1).OnMessage(kOpenNext, [&](const Message&) {
        // Focus must be on a known control before the inner loop starts, or there would be nothing
        // definite for it to come back to.
        focusedControl->SetFocus();
        const int code = At(2).RunModal();
        seen.push_back("returned " + std::to_string(code));
        seen.push_back("owner enabled " + std::to_string(At(1).IsEnabled()));
        seen.push_back("focus back " + std::to_string(system->Focus() == focusedControl));
        At(1).EndDialog(1);
        return 0;
    });
    EXPECT_EQ(At(1).RunModal(), 1);
    EXPECT_EQ(seen, (ModalLog{"owner enabled 0", "modal is 1", "returned 2", "owner enabled 1",
                              "focus back 1"}));
    EXPECT_FALSE(At(1).IsCreated());
}

TEST_F(CoreModal, AModalStartTakesThePenFromItsHolder) {
    Probe holder("holder", log);
    ASSERT_TRUE(holder.Make(*system, nullptr, {0, 0, 50, 50}).ok());
    holder.SetCapture();
    // Starts as true, so the test also fails if onInit never runs.
    bool capturedDuringRun = true;
    At(1).onInit = [&](int) {
        capturedDuringRun = system->Capture() != nullptr;
        At(1).Post(kEnd, 1);
    };
    // Drops the events of making the holder and taking the capture; what remains was caused by
    // RunModal.
    log.clear();
    EXPECT_EQ(At(1).RunModal(), 1);
    EXPECT_FALSE(capturedDuringRun);
    EXPECT_EQ(log, (ModalLog{"holder:cancelmode", "holder:capturechanged"}));
}

TEST_F(CoreModal, InvokeFromAnotherThreadIsServedInsideANestedLoop) {
    std::thread caller;
    InvokeResult result = InvokeResult::NotRun;
    int ranAtDepth = 0;
    const int code = RunChain([&] {
        // Started from the innermost dialog's start, so the call arrives while all five loops are
        // on the stack.
        caller = std::thread([&] {
            result = system->Invoke([&] {
                // Position of the innermost modal dialog in the chain, counted from 1. If none
                // matched, the result would be 6, which the last check rejects.
                ranAtDepth =
                    static_cast<int>(std::find_if(chain.begin(), chain.end(),
                                                  [&](const auto& d) {
                                                      return system->InnermostModal() == d.get();
                                                  }) -
                                     chain.begin() + 1);
                system->Quit(0);
            });
        });
    });
    // RunChain returns after the invoked Quit, perhaps before the caller has stored its result;
    // the join makes that value ready to read.
    caller.join();
    EXPECT_EQ(code, 0);
    EXPECT_EQ(result, InvokeResult::Ran);
    EXPECT_EQ(ranAtDepth, kDepth);
}

TEST_F(CoreModal, AMissingTemplateRunsNothing) {
    Dialog missing(*system, 12345);
    // The code -1 tells a failed start from the 0 of a loop ended by Quit. A failed start must
    // leave no innermost modal behind either.
    EXPECT_EQ(missing.RunModal(), -1);
    EXPECT_FALSE(missing.Create(nullptr).ok());
    EXPECT_EQ(system->InnermostModal(), nullptr);
}

}  // namespace
}  // namespace ui::testing
