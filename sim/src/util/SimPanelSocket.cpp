#include "sim/SimPanelSocket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

namespace sim {
namespace {

std::string SystemError(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

struct Client {
    int fd;
    std::string pending;
    bool overlong = false;  // inside a line already refused, until its end
};

// Answers go out without blocking: a client that does not read them is dropped instead of
// stalling every other client.
bool Send(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

std::string Answer(ControlPanel& panel, std::string_view line) {
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    auto refusal = panel.Apply(line);
    return refusal ? "error: " + *refusal + "\n" : std::string("ok\n");
}

// Takes what arrived from a client; false when the client is to be dropped.
bool Take(ControlPanel& panel, Client& client, std::string_view data) {
    for (char c : data) {
        if (c == '\n') {
            const bool refused = client.overlong;
            client.overlong = false;
            std::string line = std::move(client.pending);
            client.pending.clear();
            if (refused) {
                continue;
            }
            if (!Send(client.fd, Answer(panel, line))) {
                return false;
            }
        } else if (!client.overlong) {
            if (client.pending.size() >= SimPanelSocket::kMaxLine) {
                client.overlong = true;
                client.pending.clear();
                if (!Send(client.fd, "error: line longer than " +
                                         std::to_string(SimPanelSocket::kMaxLine) + " bytes\n")) {
                    return false;
                }
            } else {
                client.pending.push_back(c);
            }
        }
    }
    return true;
}

}  // namespace

std::unique_ptr<SimPanelSocket> SimPanelSocket::Start(const std::filesystem::path& path,
                                                      Hardware& hardware, std::string& error) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string& name = path.native();
    if (name.empty() || name.size() >= sizeof(address.sun_path)) {
        error = "socket path '" + name + "' is empty or too long";
        return nullptr;
    }
    std::memcpy(address.sun_path, name.c_str(), name.size() + 1);

    struct stat info {};
    if (::lstat(name.c_str(), &info) == 0) {
        if (!S_ISSOCK(info.st_mode)) {
            error = "'" + name + "' exists and is not a socket";
            return nullptr;
        }
        if (::unlink(name.c_str()) != 0) {
            error = SystemError("cannot remove the old socket '" + name + "'");
            return nullptr;
        }
    }

    const int listenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd < 0) {
        error = SystemError("socket");
        return nullptr;
    }
    if (::bind(listenFd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(listenFd, 8) != 0) {
        error = SystemError("cannot listen on '" + name + "'");
        ::close(listenFd);
        return nullptr;
    }
    int wake[2];
    if (::pipe2(wake, O_CLOEXEC) != 0) {
        error = SystemError("pipe");
        ::close(listenFd);
        ::unlink(name.c_str());
        return nullptr;
    }
    return std::unique_ptr<SimPanelSocket>(
        new SimPanelSocket(path, hardware, listenFd, wake[0], wake[1]));
}

SimPanelSocket::SimPanelSocket(std::filesystem::path path, Hardware& hardware, int listenFd,
                               int wakeRead, int wakeWrite)
    : m_path(std::move(path)),
      m_panel(hardware),
      m_listenFd(listenFd),
      m_wakeRead(wakeRead),
      m_wakeWrite(wakeWrite),
      m_thread([this] { Serve(); }) {}

SimPanelSocket::~SimPanelSocket() {
    const char stop = 0;
    while (::write(m_wakeWrite, &stop, 1) < 0 && errno == EINTR) {
    }
    m_thread.join();
    ::close(m_listenFd);
    ::close(m_wakeRead);
    ::close(m_wakeWrite);
    ::unlink(m_path.c_str());
}

void SimPanelSocket::Serve() {
    std::vector<Client> clients;
    std::vector<pollfd> fds;
    for (;;) {
        fds.clear();
        fds.push_back({m_wakeRead, POLLIN, 0});
        fds.push_back({m_listenFd, POLLIN, 0});
        for (const Client& client : clients) {
            fds.push_back({client.fd, POLLIN, 0});
        }
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        if (fds[0].revents != 0) {
            break;
        }
        // Clients first, by index into `fds`, before a newly accepted one shifts them.
        std::vector<Client> kept;
        for (std::size_t i = 0; i < clients.size(); ++i) {
            Client& client = clients[i];
            bool keep = true;
            if (fds[i + 2].revents != 0) {
                char buffer[1024];
                const ssize_t n = ::read(client.fd, buffer, sizeof(buffer));
                if (n < 0 && errno == EINTR) {
                    keep = true;
                } else if (n <= 0) {
                    keep = false;
                } else {
                    keep = Take(m_panel, client, {buffer, static_cast<std::size_t>(n)});
                }
            }
            if (keep) {
                kept.push_back(std::move(client));
            } else {
                ::close(client.fd);
            }
        }
        clients = std::move(kept);
        if (fds[1].revents != 0) {
            const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                clients.push_back(Client{fd, {}});
            }
        }
    }
    for (const Client& client : clients) {
        ::close(client.fd);
    }
}

}  // namespace sim
