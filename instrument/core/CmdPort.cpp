/*
 * Forwards command text to the calibrator link, failing without one.
 */
#include "instrument/core/CmdPort.h"

#include "platform/devices/CalibratorLink.h"

bool CCmdPort::WriteAscii(std::string_view text) {
    return m_pLink != nullptr && m_pLink->WriteAscii(text);
}
