/*
 * Checks how messages travel through the window system: the order in which the loop serves its
 * sources, nested sends, posts and broadcasts from other threads, filters, and what callers get
 * once the system quits or is gone. Posts, broadcasts and tasks are only queued, so a test looks
 * at results after PumpPending, whereas Send runs the handler before it returns. Threads that post
 * are joined before the pump, which leaves the handlers and their plain counters to the test's own
 * thread. The shutdown tests instead let a blocked Invoke race with the end of the system.
 */
#include <gtest/gtest.h>

#include <thread>

#include "CoreTestWindows.h"

namespace ui::testing {
namespace {

using MessageLog = std::vector<std::string>;

// The loop test logs an id as its offset from kPrivateBase, so kA appears as msg1, kB as msg2 and
// kC as msg3.
constexpr uint32_t kA = msg::kPrivateBase + 1;
constexpr uint32_t kB = msg::kPrivateBase + 2;
constexpr uint32_t kC = msg::kPrivateBase + 3;

class CoreMessages : public ::testing::Test, public CoreFixtureBase {};

// The sources are made ready in the reverse of the order expected, timer first and posts last, so
// the log can come out right only through the loop's priorities. kC is posted while kA is handled
// and lands behind kB, yet still ahead of the waiting press.
TEST_F(CoreMessages, LoopTakesPostsThenInputThenPaintThenTimers) {
    Probe w("w", log);
    ASSERT_TRUE(w.Make(*system, nullptr, {0, 0, 100, 100}).ok());
    for (uint32_t id : {kA, kB, kC}) {
        w.OnMessage(id, [&, id](const Message&) {
            log.push_back("w:msg" + std::to_string(id - msg::kPrivateBase));
            if (id == kA) {
                // Posted while handling: still ahead of the input already queued.
                w.Post(kC);
            }
            return 0;
        });
    }
    system->PumpPending();
    log.clear();

    w.SetTimer(7, 10);
    AdvanceMs(10);
    w.Invalidate();
    Press({5, 5});
    w.Post(kA);
    w.Post(kB);
    system->PumpPending();

    EXPECT_EQ(log, (MessageLog{"w:msg1", "w:msg2", "w:msg3", "w:down(5,5)", "w:erase", "w:paint",
                               "w:timer7"}));
}

// Each send runs the other window's handler to its end before going on, and x is entered again
// while its kA handler is still active. The value is traced back through the chain: kB carries 2,
// kC gets 2 * 10 = 20 and returns it, y adds 1 for 21, and x adds 1 for 22.
TEST_F(CoreMessages, SendNestsAndReturnsTheHandlersResult) {
    Probe x("x", log);
    Probe y("y", log);
    ASSERT_TRUE(x.Make(*system, nullptr, {0, 0, 10, 10}).ok());
    ASSERT_TRUE(y.Make(*system, nullptr, {0, 0, 10, 10}).ok());
    x.OnMessage(kA, [&](const Message&) {
        log.push_back("x:A begin");
        const intptr_t r = y.Send(kB, 2);
        log.push_back("x:A end " + std::to_string(r));
        return r + 1;
    });
    y.OnMessage(kB, [&](const Message& m) {
        log.push_back("y:B begin");
        const intptr_t r = x.Send(kC, m.w * 10);
        log.push_back("y:B end");
        return r + 1;
    });
    x.OnMessage(kC, [&](const Message& m) {
        log.push_back("x:C");
        return static_cast<intptr_t>(m.w);
    });

    EXPECT_EQ(x.Send(kA), 22);
    EXPECT_EQ(log, (MessageLog{"x:A begin", "y:B begin", "x:C", "y:B end", "x:A end 21"}));
}

// The thread uses only the id, taken beforehand, and never touches the window object. Each post
// carries its index, so a lost, doubled or swapped message shows up as a wrong size or value.
TEST_F(CoreMessages, PostsFromAnotherThreadArriveInOrder) {
    Probe w("w", log);
    ASSERT_TRUE(w.Make(*system, nullptr, {0, 0, 10, 10}).ok());
    std::vector<uintptr_t> got;
    w.OnMessage(kA, [&](const Message& m) {
        got.push_back(m.w);
        return 0;
    });
    const WindowId id = w.Id();
    std::thread poster([&] {
        for (uintptr_t i = 0; i < 500; ++i) {
            EXPECT_TRUE(system->Post(id, kA, i));
        }
    });
    poster.join();
    system->PumpPending();

    ASSERT_EQ(got.size(), 500u);
    for (uintptr_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i], i);
    }
}

// An id is more than its slot: the second window gets the same slot but a different id. One post
// is queued while the first window lives and one after the slot has been reused. Both are
// accepted, since the target is looked up only on delivery, and neither may reach the new window.
TEST_F(CoreMessages, PostToAGoneWindowIsDroppedEvenWhenItsSlotIsReused) {
    auto first = std::make_unique<Probe>("first", log);
    ASSERT_TRUE(first->Make(*system, nullptr, {0, 0, 10, 10}).ok());
    const WindowId stale = first->Id();
    EXPECT_TRUE(system->Post(stale, kA));
    first.reset();

    Probe second("second", log);
    ASSERT_TRUE(second.Make(*system, nullptr, {0, 0, 10, 10}).ok());
    EXPECT_EQ(second.Id().Slot(), stale.Slot());
    EXPECT_NE(second.Id(), stale);
    int received = 0;
    second.OnMessage(kA, [&](const Message&) { return ++received; });
    EXPECT_TRUE(system->Post(stale, kA));
    system->PumpPending();

    EXPECT_EQ(received, 0);
    EXPECT_EQ(system->Find(stale), nullptr);
}

// A window that is a top-level one or a child of root, with its state, and how often the broadcast
// should reach it.
struct BroadcastCase {
    const char* name;
    bool child;
    bool shown;
    bool enabled;
    int expected;
};

// Hidden and disabled top-level windows count as targets too; being a child is what excludes a
// window. The broadcast comes from another thread but is handled in the pump.
TEST_F(CoreMessages, BroadcastReachesEveryTopLevelWindowOnceAndNoChild) {
    const BroadcastCase cases[] = {
        {"shown", false, true, true, 1},       {"hidden", false, false, true, 1},
        {"disabled", false, true, false, 1},   {"child", true, true, true, 0},
        {"hiddenChild", true, false, true, 0},
    };
    Probe root("root", log);
    ASSERT_TRUE(root.Make(*system, nullptr, {0, 0, 100, 100}).ok());
    std::vector<std::unique_ptr<Probe>> windows;
    std::vector<int> counts(std::size(cases), 0);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const BroadcastCase& c = cases[i];
        auto w = std::make_unique<Probe>(c.name, log);
        ASSERT_TRUE(w->Make(*system, c.child ? &root : nullptr, {0, 0, 10, 10}).ok());
        w->SetVisible(c.shown);
        w->SetEnabled(c.enabled);
        // The index is captured by value, because the loop variable is gone by the time the
        // handler runs.
        w->OnMessage(kA, [&counts, i](const Message&) { return ++counts[i]; });
        windows.push_back(std::move(w));
    }
    std::thread sender([&] { EXPECT_TRUE(system->Broadcast(kA, 1, 2)); });
    sender.join();
    system->PumpPending();

    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(counts[i], cases[i].expected) << cases[i].name;
    }
}

// The special id turns an ordinary Post into a broadcast, so each of the two top-level windows
// adds one to the shared count.
TEST_F(CoreMessages, PostToTheBroadcastIdBroadcasts) {
    Probe a("a", log);
    Probe b("b", log);
    ASSERT_TRUE(a.Make(*system, nullptr, {0, 0, 10, 10}).ok());
    ASSERT_TRUE(b.Make(*system, nullptr, {0, 0, 10, 10}).ok());
    int count = 0;
    a.OnMessage(kA, [&](const Message&) { return ++count; });
    b.OnMessage(kA, [&](const Message&) { return ++count; });
    EXPECT_TRUE(system->Post(kBroadcast, kA));
    system->PumpPending();
    EXPECT_EQ(count, 2);
}

// One window of the handler broadcast: where it stands in the tree and when, if ever, it registers
// for the id. The expected number holds for its handler and its filter alike.
struct HandlersCase {
    const char* name;
    bool child;
    // When the window puts a handler for the broadcast id in its table, if it does.
    enum class Handler { None, BeforeCreate, AfterCreate, OtherId } handler;
    int expected;
};

// A broadcast to the handlers reaches a top-level window only through a handler for its id,
// however late that handler came: the others, their filters included, see nothing of it.
TEST_F(CoreMessages, BroadcastToHandlersReachesOnlyTheTopLevelWindowsThatTakeIt) {
    using H = HandlersCase::Handler;
    const HandlersCase cases[] = {
        {"before", false, H::BeforeCreate, 1}, {"after", false, H::AfterCreate, 1},
        {"none", false, H::None, 0},           {"other", false, H::OtherId, 0},
        {"child", true, H::AfterCreate, 0},
    };
    Probe root("root", log);
    ASSERT_TRUE(root.Make(*system, nullptr, {0, 0, 100, 100}).ok());
    std::vector<std::unique_ptr<Probe>> windows;
    std::vector<int> handled(std::size(cases), 0);
    std::vector<int> seen(std::size(cases), 0);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const HandlersCase& c = cases[i];
        auto w = std::make_unique<Probe>(c.name, log);
        const auto take = [&handled, i](const Message&) { return ++handled[i]; };
        // This handler is registered before the window exists in the system, so creation has to
        // pick up what is already in the table.
        if (c.handler == H::BeforeCreate) {
            w->OnMessage(kA, take);
        }
        ASSERT_TRUE(w->Make(*system, c.child ? &root : nullptr, {0, 0, 10, 10}).ok());
        if (c.handler == H::AfterCreate) {
            w->OnMessage(kA, take);
        } else if (c.handler == H::OtherId) {
            w->OnMessage(kB, take);
        }
        // A window with no handler for kA could not report a stray delivery through handled, so
        // the filter counts what arrives. It returns false to let the message go on to the
        // handler.
        w->filter = [&seen, i](const Message& m) {
            seen[i] += m.id == kA ? 1 : 0;
            return false;
        };
        windows.push_back(std::move(w));
    }
    std::thread sender([&] { EXPECT_TRUE(system->BroadcastToHandlers(kA, 1, 2)); });
    sender.join();
    system->PumpPending();

    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(handled[i], cases[i].expected) << cases[i].name;
        EXPECT_EQ(seen[i], cases[i].expected) << cases[i].name;
    }
}

// A posted message passes the filters of the target, its parent and so on up, and reaches the
// handler only if none returns true. With mid as consumer the log stops after mid: neither top's
// filter nor the handler runs.
TEST_F(CoreMessages, FilterChainRunsFromTheTargetUpToTheTopLevel) {
    Probe top("top", log);
    Probe mid("mid", log);
    Probe leaf("leaf", log);
    ASSERT_TRUE(top.Make(*system, nullptr, {0, 0, 100, 100}).ok());
    ASSERT_TRUE(mid.Make(*system, &top, {0, 0, 50, 50}).ok());
    ASSERT_TRUE(leaf.Make(*system, &mid, {0, 0, 20, 20}).ok());
    std::string consumer;
    for (Probe* p : {&top, &mid, &leaf}) {
        // The consumer is captured by reference, so the same filters serve all the cases as its
        // value changes. The empty name matches no probe, which gives the case where nothing is
        // consumed.
        p->filter = [&, p](const Message& m) {
            log.push_back(p->Name() + ":filter");
            return m.id == kB && p->Name() == consumer;
        };
    }
    leaf.OnMessage(kB, [&](const Message&) {
        log.push_back("leaf:handled");
        return 0;
    });
    system->PumpPending();

    struct Case {
        std::string consumer;
        MessageLog expected;
    };
    const Case cases[] = {
        {"", {"leaf:filter", "mid:filter", "top:filter", "leaf:handled"}},
        {"mid", {"leaf:filter", "mid:filter"}},
        {"leaf", {"leaf:filter"}},
    };
    for (const Case& c : cases) {
        consumer = c.consumer;
        log.clear();
        leaf.Post(kB);
        system->PumpPending();
        EXPECT_EQ(log, c.expected) << "consumer " << c.consumer;
    }
    // Sent messages skip the filters.
    log.clear();
    leaf.Send(kB);
    EXPECT_EQ(log, (MessageLog{"leaf:handled"}));
}

// A tree deeper than most: every filter from the leaf up still runs, in order.
TEST_F(CoreMessages, FilterChainOfATallTreeRunsWhole) {
    constexpr int kDepth = 40;
    std::vector<std::unique_ptr<Probe>> chain;
    for (int i = 0; i < kDepth; ++i) {
        chain.push_back(std::make_unique<Probe>("w" + std::to_string(i), log));
        ASSERT_TRUE(chain.back()
                        ->Make(*system, i == 0 ? nullptr : chain[i - 1].get(), {0, 0, 10, 10})
                        .ok());
        // Only w0, the top-level window, consumes the message, so the walk has to pass all 40
        // filters, from w39 down to w0, before it ends.
        chain.back()->filter = [&, i](const Message& m) {
            log.push_back("w" + std::to_string(i));
            return m.id == kB && i == 0;
        };
    }
    system->PumpPending();
    log.clear();
    chain.back()->Post(kB);
    system->PumpPending();
    MessageLog expected;
    for (int i = kDepth - 1; i >= 0; --i) {
        expected.push_back("w" + std::to_string(i));
    }
    EXPECT_EQ(log, expected);
}

// Tasks and posted messages share one queue, so the task runs between the two posts around it.
// Invoke, called on the UI thread, does not queue at all: it runs its function before returning,
// ahead of everything that waits.
TEST_F(CoreMessages, TasksRunInTheFifoWithPostsAndInvokeIsInlineOnTheUiThread) {
    Probe w("w", log);
    ASSERT_TRUE(w.Make(*system, nullptr, {0, 0, 10, 10}).ok());
    w.OnMessage(kA, [&](const Message&) {
        log.push_back("post");
        return 0;
    });
    system->PumpPending();
    log.clear();
    w.Post(kA);
    EXPECT_TRUE(system->PostTask([&] { log.push_back("task"); }));
    w.Post(kA);
    EXPECT_EQ(system->Invoke([&] { log.push_back("inline"); }), InvokeResult::Ran);
    system->PumpPending();
    EXPECT_EQ(log, (MessageLog{"inline", "post", "task", "post"}));
}

// Nothing pumps the queue here, so neither function can run, whichever way the first thread races
// with Quit. Both results start as Ran so that one left unset would fail the test. If Quit did not
// release a waiting caller, the join would hang.
TEST_F(CoreMessages, AfterQuitPostsAreRefusedAndInvokeDoesNotRun) {
    Probe w("w", log);
    ASSERT_TRUE(w.Make(*system, nullptr, {0, 0, 10, 10}).ok());
    bool ran = false;
    // Queued before Quit and dropped by it, or refused after it: either way the caller is
    // released with NotRun.
    InvokeResult pending = InvokeResult::Ran;
    std::thread early([&] { pending = system->Invoke([&] { ran = true; }); });
    system->Quit(3);
    early.join();
    InvokeResult late = InvokeResult::Ran;
    std::thread after([&] { late = system->Invoke([&] { ran = true; }); });
    after.join();

    EXPECT_FALSE(w.Post(kA));
    EXPECT_FALSE(system->Broadcast(kA));
    EXPECT_EQ(late, InvokeResult::NotRun);
    EXPECT_EQ(pending, InvokeResult::NotRun);
    EXPECT_FALSE(ran);
    EXPECT_EQ(system->QuitStatus(), 3);
    // Run called after Quit returns the stored status at once instead of waiting for messages.
    EXPECT_EQ(system->Run(), 3);
}

// The executor stays usable after the system it came from is destroyed, and then answers NotRun.
TEST_F(CoreMessages, InvokePendingWhenTheSystemGoesAnswersNotRun) {
    UiExecutor executor = system->Executor();
    std::atomic<bool> posted{false};
    InvokeResult result = InvokeResult::Ran;
    std::thread caller([&] {
        // Set just before the call, so the main thread destroys the system close to the moment of
        // the Invoke. It may find the call queued or not yet made, and the answer must be NotRun
        // in both cases.
        posted = true;
        result = executor.Invoke([] {});
    });
    while (!posted) {
        std::this_thread::yield();
    }
    system.reset();
    caller.join();
    EXPECT_EQ(result, InvokeResult::NotRun);
    EXPECT_EQ(executor.Invoke([] {}), InvokeResult::NotRun);
}

}  // namespace
}  // namespace ui::testing
