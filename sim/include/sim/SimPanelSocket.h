#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "sim/ControlPanel.h"

namespace sim {

class Hardware;

// The simulator's runtime switches over a local stream socket: each client sends "name=value"
// lines and gets "ok" or "error: <reason>" back for each. One thread of its own serves every
// client; the hardware takes its own lock, so switches may arrive while the instrument runs.
class SimPanelSocket {
public:
    // Lines longer than this are refused whole rather than cut into a switch nobody sent.
    static constexpr std::size_t kMaxLine = 4096;

    // Nothing, with the reason in `error`, when the socket cannot be set up. A socket file left
    // by an earlier run is replaced; any other file at `path` is kept and refused.
    static std::unique_ptr<SimPanelSocket> Start(const std::filesystem::path& path,
                                                 Hardware& hardware, std::string& error);

    // Wakes the thread, closes every client and removes the socket file.
    ~SimPanelSocket();
    SimPanelSocket(const SimPanelSocket&) = delete;
    SimPanelSocket& operator=(const SimPanelSocket&) = delete;

    const std::filesystem::path& Path() const { return m_path; }

private:
    SimPanelSocket(std::filesystem::path path, Hardware& hardware, int listenFd, int wakeRead,
                   int wakeWrite);
    void Serve();

    std::filesystem::path m_path;
    ControlPanel m_panel;
    int m_listenFd;
    int m_wakeRead;
    int m_wakeWrite;
    std::thread m_thread;
};

}  // namespace sim
