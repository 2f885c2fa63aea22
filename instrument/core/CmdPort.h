#pragma once

#include <string_view>

namespace plat {
class ICalibratorLink;
}

// The core's line to an external reference source (a calibrator), which the reference
// calibration steps command with short texts such as "O0=\n". The link itself belongs to the
// composition root; without one every command fails without effect and the steps keep their
// timing. Only the hardware thread writes.
class CCmdPort {
public:
    explicit CCmdPort(plat::ICalibratorLink* link = nullptr) : m_pLink(link) {}
    virtual ~CCmdPort() = default;
    CCmdPort(const CCmdPort&) = delete;
    CCmdPort& operator=(const CCmdPort&) = delete;

    // Sends the text as it stands (the commands carry their own line feed). False when there is
    // no link, it is not connected or the text did not go out whole; callers may ignore it.
    bool WriteAscii(std::string_view text);

private:
    plat::ICalibratorLink* m_pLink = nullptr;
};
