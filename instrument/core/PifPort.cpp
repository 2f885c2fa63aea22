/*
 * Passes blocks of register words to the driver, one transfer at a time. Each public method takes
 * the lock, and Transfer records the size and result that the getters return.
 */
#include "instrument/core/PifPort.h"

CPifPort::CPifPort(plat::IPifDriver& driver) : m_driver(driver) {}

CPifPort::~CPifPort() {
    std::lock_guard lock(m_lock);
    if (m_bOpen) {
        m_driver.Close();
    }
}

bool CPifPort::Open() {
    std::lock_guard lock(m_lock);
    if (!m_bOpen) {
        m_bOpen = m_driver.Open();
    }
    return m_bOpen;
}

bool CPifPort::IsOpen() const {
    std::lock_guard lock(m_lock);
    return m_bOpen;
}

bool CPifPort::Write(std::span<const uint16_t> words) {
    std::lock_guard lock(m_lock);
    // Transfer needs words it may modify, so the caller's constant data is copied.
    m_writeBuffer.assign(words.begin(), words.end());
    return Transfer(m_nWriteCode, m_writeBuffer);
}

bool CPifPort::Read(std::span<uint16_t> words) {
    std::lock_guard lock(m_lock);
    return Transfer(m_nReadCode, words);
}

uint32_t CPifPort::GetLastBytes() const {
    std::lock_guard lock(m_lock);
    return m_nLastBytes;
}

int CPifPort::GetLastResult() const {
    std::lock_guard lock(m_lock);
    return m_nLastResult;
}

// The caller must hold the lock. The byte count is the size requested, even on failure: 23 words
// give 46.
bool CPifPort::Transfer(uint32_t code, std::span<uint16_t> words) {
    m_nLastBytes = static_cast<uint32_t>(words.size() * 2);
    // A closed port behaves like a driver that fails every call: the buffer stays untouched.
    m_nLastResult = m_bOpen ? m_driver.Transfer(code, words) : 0;
    return m_nLastResult > 0;
}
