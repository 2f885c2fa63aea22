/*
 * Blocks three signals and reads them from a signalfd on a separate thread, which passes them to
 * the callback. The constructor blocks them before it makes the descriptor, since a signal that is
 * not blocked would take its default action instead. The destructor wakes the thread through an
 * eventfd, joins it and then closes both descriptors.
 */
#include "platform/base/Signals.h"

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>

namespace plat {
namespace {

sigset_t WatchedSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGUSR1);
    return set;
}

}  // namespace

void BlockProgramSignals() {
    const sigset_t set = WatchedSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

SignalWatcher::SignalWatcher(std::function<void(ProgramSignal)> onSignal)
    : m_onSignal(std::move(onSignal)) {
    BlockProgramSignals();
    const sigset_t set = WatchedSignals();
    m_signalFd = signalfd(-1, &set, SFD_CLOEXEC);
    m_wakeFd = eventfd(0, EFD_CLOEXEC);
    if (m_signalFd < 0 || m_wakeFd < 0) {
        // Without the watcher the signals stay blocked; say so rather than ignore them quietly.
        std::perror("testset: cannot watch signals");
        return;
    }
    m_thread = std::thread([this] { Run(); });
}

SignalWatcher::~SignalWatcher() {
    // Not joinable when a descriptor could not be made, as no thread was started then.
    if (m_thread.joinable()) {
        uint64_t one = 1;
        (void)!write(m_wakeFd, &one, sizeof one);
        m_thread.join();
    }
    if (m_signalFd >= 0) {
        close(m_signalFd);
    }
    if (m_wakeFd >= 0) {
        close(m_wakeFd);
    }
}

void SignalWatcher::Run() {
    pollfd fds[2] = {{m_signalFd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
    for (;;) {
        if (poll(fds, 2, -1) < 0) {
            continue;
        }
        // Looked at before the signal descriptor, so a signal still pending at destruction is not
        // handed over.
        if (fds[1].revents != 0) {
            return;
        }
        signalfd_siginfo info{};
        if (read(m_signalFd, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) {
            continue;
        }
        m_onSignal(info.ssi_signo == SIGUSR1 ? ProgramSignal::Screenshot : ProgramSignal::Stop);
    }
}

}  // namespace plat
