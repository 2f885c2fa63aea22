/*
 * Listens on a TCP address or a local socket file and runs a handler on a thread of its own for
 * each accepted connection. ListenTcp and ListenLocal build a State through Make; Serve stores the
 * handler and starts AcceptLoop, which starts sessions and joins those that ended. An eventfd
 * wakes the accept thread when a session ends or Stop is called. Stop joins the accept thread
 * first, then shuts down and joins the sessions, after which Serve may be called again; Close also
 * gives up the descriptors and the socket file.
 */
#include "platform/base/SocketListener.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace plat {
namespace {

// Failures of accept that leave the listener as it was: the connection went away, a signal
// came, or (as Linux reports them through accept) a network error of the new connection.
bool IsTransient(int err) {
    switch (err) {
        case EINTR:
        case EAGAIN:
        case ECONNABORTED:
        case EPROTO:
        case EPERM:
        case ENETDOWN:
        case ENETUNREACH:
        case EHOSTDOWN:
        case EHOSTUNREACH:
        case ENONET:
        case ENOPROTOOPT:
        case EOPNOTSUPP:
            return true;
        default:
            return false;
    }
}

// Out of descriptors or memory: accepting again at once would fail again.
bool IsExhaustion(int err) {
    return err == EMFILE || err == ENFILE || err == ENOBUFS || err == ENOMEM;
}

// Sets the caller's variable to -1, so that closing again does nothing and Serve can tell that the
// listener is closed.
void CloseFd(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

// A socket address of either family, as the system fills it in.
struct SocketAddress {
    sockaddr_storage storage{};
    socklen_t length = 0;

    [[nodiscard]] const sockaddr* Get() const {
        return reinterpret_cast<const sockaddr*>(&storage);
    }
    [[nodiscard]] uint16_t Port() const {
        return ntohs(storage.ss_family == AF_INET6
                         ? reinterpret_cast<const sockaddr_in6&>(storage).sin6_port
                         : reinterpret_cast<const sockaddr_in&>(storage).sin_port);
    }
};

// The address of a numeric address text with its port: IPv4 in the four dotted decimals only
// (not the older short and hexadecimal forms), IPv6 with a scope where it has one. Nothing for
// any other text; no name service is asked.
std::optional<SocketAddress> NumericAddress(const std::string& text, uint16_t port) {
    SocketAddress address;
    auto& v4 = reinterpret_cast<sockaddr_in&>(address.storage);
    // inet_pton takes only the full dotted form. A shorter IPv4 form fails here and again below,
    // where only IPv6 is asked for.
    if (::inet_pton(AF_INET, text.c_str(), &v4.sin_addr) == 1) {
        v4.sin_family = AF_INET;
        v4.sin_port = htons(port);
        address.length = sizeof(v4);
        return address;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET6;
    hints.ai_socktype = SOCK_STREAM;
    // AI_NUMERICHOST rules out a name lookup. getaddrinfo is used because, unlike inet_pton, it
    // also reads a scope after '%'.
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV | AI_PASSIVE;
    addrinfo* found = nullptr;
    if (::getaddrinfo(text.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) {
        return std::nullopt;
    }
    address.length = std::min<socklen_t>(found->ai_addrlen, sizeof(address.storage));
    std::memcpy(&address.storage, found->ai_addr, address.length);
    ::freeaddrinfo(found);
    return address;
}

}  // namespace

// Lives on the heap behind a unique_ptr, so moving a SocketListener does not change the address
// that the running threads hold.
struct SocketListener::State {
    // One served connection. The socket is closed by its own thread when the handler returns,
    // under the listener's mutex, so that a Shutdown from Stop never meets a closed descriptor.
    struct Session {
        StreamSocket socket;
        std::thread thread;
        std::atomic<bool> ended{false};
    };

    // The listening socket and the wake-up of its accept thread; both closed on failure.
    static Result<std::unique_ptr<State>> Make(int domain, const sockaddr* address,
                                               socklen_t length, const std::string& name) {
        // Non-blocking, so that accept4 returns EAGAIN instead of waiting when the connection poll
        // announced has gone away.
        int listenFd = ::socket(domain, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (listenFd < 0) {
            return ErrnoError(errno, "socket for " + name);
        }
        if (domain != AF_UNIX) {
            // A port whose last connections linger in TIME_WAIT is free again for a restart; a port
            // another socket listens on stays refused.
            const int on = 1;
            ::setsockopt(listenFd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
        }
        if (::bind(listenFd, address, length) != 0 || ::listen(listenFd, SOMAXCONN) != 0) {
            // Saved first, because close may change errno.
            const int err = errno;
            ::close(listenFd);
            return ErrnoError(err, "listen on " + name);
        }
        const int wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (wakeFd < 0) {
            const int err = errno;
            ::close(listenFd);
            return ErrnoError(err, "eventfd for " + name);
        }
        // From here on the State's destructor closes both descriptors, so later error returns in
        // the callers need no cleanup.
        auto state = std::make_unique<State>(listenFd, wakeFd);
        state->name = name;
        return state;
    }

    State(int listening, int waking) : listenFd(listening), wakeFd(waking) {}
    ~State() { Close(); }

    // Adds one to the eventfd's counter. Several wake-ups before a read merge into one, which is
    // enough because the accept loop checks its conditions again after each.
    void Wake() const {
        const uint64_t one = 1;
        while (::write(wakeFd, &one, sizeof(one)) < 0 && errno == EINTR) {
        }
    }

    // A single read sets the counter back to zero. The descriptor is non-blocking, so with nothing
    // pending the read returns at once.
    void DrainWake() const {
        uint64_t count = 0;
        while (::read(wakeFd, &count, sizeof(count)) < 0 && errno == EINTR) {
        }
    }

    // Waits for the wake-up, at most `timeoutMs` (-1: no limit).
    void WaitForWake(int timeoutMs) const {
        pollfd wake{wakeFd, POLLIN, 0};
        if (::poll(&wake, 1, timeoutMs) > 0) {
            DrainWake();
        }
    }

    void ReportError(const Error& error) const {
        if (report) {
            report(error);
        }
    }

    // Runs on the accept thread. A set flag means the handler has returned, so the join waits just
    // for the thread's last steps.
    void ReapEnded() {
        for (auto it = sessions.begin(); it != sessions.end();) {
            if ((*it)->ended.load()) {
                (*it)->thread.join();
                it = sessions.erase(it);
            } else {
                ++it;
            }
        }
    }

    void EndSessions() {
        {
            // Held for the Shutdown calls only: joining under it would deadlock, since a session
            // thread takes the same mutex to close its socket.
            std::lock_guard lock(mutex);
            for (const auto& session : sessions) {
                if (session->socket.IsOpen()) {
                    session->socket.Shutdown();
                }
            }
        }
        // Waits without limit, so a handler must return once its socket has been shut down.
        for (const auto& session : sessions) {
            session->thread.join();
        }
        sessions.clear();
    }

    void StartSession(int fd) {
        // With Clients::One a new connection replaces the current one, which is shut down and
        // joined first, so two handlers do not run at once.
        if (clients == Clients::One) {
            EndSessions();
        }
        auto session = std::make_unique<Session>();
        session->socket = StreamSocket(fd);
        // Stays valid when the unique_ptr moves into the list, as the Session itself does not
        // move; it is destroyed only after its thread was joined.
        Session& served = *session;
        session->thread = std::thread([this, &served] {
            handler(served.socket);
            {
                std::lock_guard lock(mutex);
                served.socket.Close();
            }
            // Set before Wake, so that the accept thread finds the flag when the wake-up brings it
            // round to ReapEnded.
            served.ended = true;
            Wake();
        });
        sessions.push_back(std::move(session));
    }

    void AcceptLoop() {
        // True from the first report of a shortage until the next successful accept, so a long
        // shortage is reported once.
        bool failing = false;
        while (!stopping.load()) {
            ReapEnded();
            // At the limit new connections wait in the kernel's queue. The listening socket is not
            // polled meanwhile, since a waiting connection would make poll return at once; the end
            // of a session or Stop wakes the thread.
            if (clients == Clients::Many && sessions.size() >= kMaxClients) {
                WaitForWake(-1);
                continue;
            }
            pollfd fds[2] = {{wakeFd, POLLIN, 0}, {listenFd, POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR) {
                    continue;
                }
                ReportError(ErrnoError(errno, "poll on " + name));
                return;
            }
            if (fds[0].revents != 0) {
                DrainWake();
            }
            // Stop may have set the flag during the poll; a connection that arrives together with
            // it is not accepted.
            if (stopping.load() || fds[1].revents == 0) {
                continue;
            }
            // Linux does not pass the listener's non-blocking mode on to the accepted socket, so
            // this descriptor is a blocking one.
            const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) {
                const int err = errno;
                // Nothing was there to accept, so this does not count in failedAccepts, while the
                // transient errors below do.
                if (err == EAGAIN || err == EWOULDBLOCK) {
                    continue;
                }
                ++failedAccepts;
                if (IsTransient(err)) {
                    continue;
                }
                if (!IsExhaustion(err)) {
                    // Ends the accept thread but leaves running sessions alone. The thread stays
                    // joinable, so Serve answers EBUSY until Stop has been called.
                    ReportError(ErrnoError(err, "accept on " + name + ", no longer accepting"));
                    return;
                }
                if (!failing) {
                    ReportError(ErrnoError(err, "accept on " + name + ", trying again every " +
                                                    std::to_string(kBackOff.count()) + " ms"));
                    failing = true;
                }
                // The waiting connection keeps the listening socket readable, so without this
                // pause the loop would spin. A session that ends cuts the pause short, just when
                // its descriptor has become free.
                WaitForWake(static_cast<int>(kBackOff.count()));
                continue;
            }
            failing = false;
            if (tcp) {
                // Small writes go out at once instead of being held back to be sent together.
                const int on = 1;
                ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
            }
            StartSession(fd);
        }
    }

    // Must not be called from the handler or the report callback, because it joins the threads
    // they run on.
    void Stop() {
        if (!acceptThread.joinable()) {
            return;
        }
        // Set before the wake-up; the other way round the accept thread could drain it, still see
        // false and go back to a poll without limit.
        stopping = true;
        Wake();
        acceptThread.join();
        EndSessions();
        // Ending sessions write to the eventfd too. The leftover count and the flag are cleared so
        // that a later Serve starts afresh.
        DrainWake();
        stopping = false;
    }

    void Close() {
        // The threads use both descriptors, so they must have ended before these are closed.
        Stop();
        CloseFd(listenFd);
        CloseFd(wakeFd);
        if (!path.empty()) {
            // Only the file this listener made: another program may have replaced it since.
            struct stat info {};
            if (::lstat(path.c_str(), &info) == 0 && info.st_dev == fileDevice &&
                info.st_ino == fileInode) {
                ::unlink(path.c_str());
            }
        }
    }

    int listenFd;
    int wakeFd;
    bool tcp = false;
    uint16_t port = 0;
    std::filesystem::path path;
    dev_t fileDevice = 0;
    ino_t fileInode = 0;
    std::string name;  // for messages: "TCP port 50000", "'/run/x.sock'"

    Clients clients = Clients::Many;
    Handler handler;
    SocketListener::Report report;
    std::thread acceptThread;
    std::atomic<bool> stopping{false};
    std::atomic<uint64_t> failedAccepts{0};

    // Guards the sockets of the sessions against Close and Shutdown at once; the list itself
    // belongs to the accept thread, and to Stop once that has ended.
    std::mutex mutex;
    std::list<std::unique_ptr<Session>> sessions;
};

Result<SocketListener> SocketListener::ListenTcp(uint16_t port, Interfaces interfaces) {
    return ListenTcp(port, interfaces == Interfaces::All ? "0.0.0.0" : "127.0.0.1");
}

Result<SocketListener> SocketListener::ListenTcp(uint16_t port, const std::string& address) {
    // Used twice: with the requested port for messages before the bind, then with the port
    // actually bound.
    const auto name = [&address](uint16_t number) {
        return "TCP port " + std::to_string(number) + " at " + address;
    };
    const std::optional<SocketAddress> where = NumericAddress(address, port);
    if (!where) {
        return Error{EINVAL, "listen on " + name(port) + ": not an IP address"};
    }
    auto state = State::Make(where->storage.ss_family, where->Get(), where->length, name(port));
    if (!state) {
        return state.error();
    }
    SocketAddress bound;
    bound.length = sizeof(bound.storage);
    // For port 0 the system picks a free port at bind, and only the socket can tell which one.
    if (::getsockname((*state)->listenFd, reinterpret_cast<sockaddr*>(&bound.storage),
                      &bound.length) != 0) {
        return ErrnoError(errno, "getsockname");
    }
    (*state)->tcp = true;
    (*state)->port = bound.Port();
    (*state)->name = name((*state)->port);
    return SocketListener(std::move(*state));
}

Result<SocketListener> SocketListener::ListenLocal(const std::filesystem::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string& file = path.native();
    const std::string name = "'" + file + "'";
    // The path needs room for its ending zero: with the 108 bytes of sun_path on Linux, 107 fit
    // and 108 are refused.
    if (file.empty() || file.size() >= sizeof(address.sun_path)) {
        return ErrnoError(ENAMETOOLONG, "listen on " + name);
    }
    std::memcpy(address.sun_path, file.c_str(), file.size() + 1);

    struct stat info {};
    if (::lstat(file.c_str(), &info) == 0) {
        if (!S_ISSOCK(info.st_mode)) {
            return Error{EEXIST, name + " exists and is not a socket"};
        }
        // A socket file stays behind when its program ends without removing it; one that still
        // answers belongs to a running program and is left alone.
        auto probe = StreamSocket::ConnectLocal(path);
        if (probe) {
            return Error{EADDRINUSE, name + " is in use by another program"};
        }
        // A refused connection means that nobody listens on the file any more. After any other
        // error, such as a missing permission, its owner may still be running, so the file stays.
        if (probe.error().code != ECONNREFUSED) {
            return probe.error();
        }
        if (::unlink(file.c_str()) != 0) {
            return ErrnoError(errno, "remove the old socket " + name);
        }
    }
    auto state =
        State::Make(AF_UNIX, reinterpret_cast<const sockaddr*>(&address), sizeof(address), name);
    if (!state) {
        return state.error();
    }
    // Notes the identity of the new file for Close. If the lookup fails, the path stays empty and
    // Close removes nothing.
    if (::lstat(file.c_str(), &info) == 0) {
        (*state)->fileDevice = info.st_dev;
        (*state)->fileInode = info.st_ino;
        (*state)->path = path;
    }
    return SocketListener(std::move(*state));
}

SocketListener::SocketListener(std::unique_ptr<State> state) : m_state(std::move(state)) {}
// Leaves the source without a State, which the other members dereference, so a moved-from listener
// may only be destroyed or assigned to.
SocketListener::SocketListener(SocketListener&&) noexcept = default;
SocketListener& SocketListener::operator=(SocketListener&&) noexcept = default;
SocketListener::~SocketListener() = default;

uint16_t SocketListener::Port() const {
    return m_state->port;
}

const std::filesystem::path& SocketListener::Path() const {
    // Empty for a TCP listener.
    return m_state->path;
}

Status SocketListener::Serve(Clients clients, Handler handler, Report report) {
    State& state = *m_state;
    if (state.listenFd < 0) {
        return ErrnoError(EBADF, "serve " + state.name);
    }
    if (state.acceptThread.joinable()) {
        return ErrnoError(EBUSY, "serve " + state.name);
    }
    if (!handler) {
        return ErrnoError(EINVAL, "serve " + state.name + " without a handler");
    }
    // Stored before the thread starts, so it reads them without a lock; the EBUSY test above keeps
    // them unchanged while it runs.
    state.clients = clients;
    state.handler = std::move(handler);
    state.report = std::move(report);
    state.acceptThread = std::thread([&state] { state.AcceptLoop(); });
    return Status::Ok();
}

void SocketListener::Stop() {
    m_state->Stop();
}

void SocketListener::Close() {
    m_state->Close();
}

uint64_t SocketListener::FailedAccepts() const {
    return m_state->failedAccepts.load();
}

bool IsListenAddress(const std::string& text) {
    // The port has no bearing on whether the text parses, so 0 will do.
    return NumericAddress(text, 0).has_value();
}

}  // namespace plat
