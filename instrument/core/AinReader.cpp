/*
 * Polls the auxiliary inputs through the driver given to Open, scales their counts to volts and
 * publishes them as atomics for other threads.
 */
#include "instrument/core/AinReader.h"

#include "platform/devices/AinDriver.h"

namespace {

constexpr float kVoltsPerCount = 0.00322265625f;

}  // namespace

CAinReader::~CAinReader() {
    // A set flag also implies a non-null driver, because Open tests the pointer first.
    if (m_bOpen) {
        m_pDriver->Close();
    }
}

bool CAinReader::Open(plat::IAinDriver* driver) {
    m_pDriver = driver;
    m_bOpen = driver != nullptr && driver->Open();
    return m_bOpen;
}

bool CAinReader::Read() {
    bool allValid = true;
    bool lastRead = false;
    for (int input = 0; input < INPUT_COUNT; ++input) {
        const std::optional<uint16_t> count =
            m_bOpen ? m_pDriver->Read(input) : std::optional<uint16_t>();
        if (count) {
            m_afValue[input].store(*count * kVoltsPerCount);
        }
        // One failed input clears this for the whole pass, even if later inputs succeed.
        allValid = allValid && count.has_value();
        lastRead = count.has_value();
    }
    m_bAllValid.store(allValid);
    return lastRead;
}
