/*
 * Keeps a log, two failure switches and the scripted replies behind one mutex, so a test can steer
 * and inspect the driver while another thread uses it. Transfer logs a request first, then decides
 * its result and takes a read's reply from what QueueAnswer or SetResponder stored earlier. A
 * transfer succeeds only after a successful Open; Close leaves the log, the counts and the queued
 * answers in place.
 */
#include "platform/devices/ScriptedPifDriver.h"

#include <algorithm>
#include <utility>

namespace plat {

bool ScriptedPifDriver::Open() {
    std::lock_guard lock(m_lock);
    ++m_openCount;
    // A failed open counts as well, and it closes a driver that was open before.
    m_open = !m_failOpen;
    return m_open;
}

int ScriptedPifDriver::Transfer(uint32_t code, std::span<uint16_t> words) {
    std::lock_guard lock(m_lock);
    // Logged before the checks, so a refused transfer shows up too, with ok still false.
    Record& record = m_records.emplace_back();
    record.code = code;
    record.words.assign(words.begin(), words.end());
    if (!m_open || m_failTransfers || (code != kWriteCode && code != kReadCode)) {
        return 0;
    }
    record.ok = true;
    if (code == kReadCode) {
        std::vector<uint16_t> answer;
        // Each successful read uses up one queued answer; writes and refused transfers leave the
        // queue alone.
        if (!m_answers.empty()) {
            answer = std::move(m_answers.front());
            m_answers.pop_front();
        } else if (m_responder) {
            // Runs with the lock held, so a responder must not call this driver's methods.
            answer = m_responder(record.words);
        } else {
            answer.reserve(words.size());
            for (uint16_t word : words) {
                // A request word of 0x1234 comes back as 0x0034.
                answer.push_back(static_cast<uint16_t>(word & 0x00FF));
            }
        }
        std::copy_n(answer.begin(), std::min(answer.size(), words.size()), words.begin());
    }
    // The result counts bytes, two per word: 3 words give 6.
    return static_cast<int>(words.size() * 2);
}

void ScriptedPifDriver::Close() {
    std::lock_guard lock(m_lock);
    ++m_closeCount;
    m_open = false;
}

void ScriptedPifDriver::SetFailOpen(bool fail) {
    std::lock_guard lock(m_lock);
    m_failOpen = fail;
}

void ScriptedPifDriver::SetFailTransfers(bool fail) {
    std::lock_guard lock(m_lock);
    m_failTransfers = fail;
}

void ScriptedPifDriver::QueueAnswer(std::vector<uint16_t> answer) {
    std::lock_guard lock(m_lock);
    m_answers.push_back(std::move(answer));
}

void ScriptedPifDriver::SetResponder(Responder responder) {
    std::lock_guard lock(m_lock);
    m_responder = std::move(responder);
}

bool ScriptedPifDriver::IsOpen() const {
    std::lock_guard lock(m_lock);
    return m_open;
}

int ScriptedPifDriver::GetOpenCount() const {
    std::lock_guard lock(m_lock);
    return m_openCount;
}

int ScriptedPifDriver::GetCloseCount() const {
    std::lock_guard lock(m_lock);
    return m_closeCount;
}

std::vector<ScriptedPifDriver::Record> ScriptedPifDriver::GetRecords() const {
    std::lock_guard lock(m_lock);
    return m_records;
}

std::vector<ScriptedPifDriver::Record> ScriptedPifDriver::TakeRecords() {
    std::lock_guard lock(m_lock);
    return std::exchange(m_records, {});
}

std::vector<std::vector<uint16_t>> ScriptedPifDriver::TakeWrites() {
    std::vector<std::vector<uint16_t>> writes;
    // TakeRecords locks the mutex itself; holding it here as well would deadlock.
    for (Record& record : TakeRecords()) {
        if (record.ok && record.code == kWriteCode) {
            writes.push_back(std::move(record.words));
        }
    }
    return writes;
}

}  // namespace plat
