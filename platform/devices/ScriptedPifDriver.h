#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <span>
#include <vector>

#include "platform/devices/PifDriver.h"

namespace plat {

// A "PIF1:" driver for unit tests. It records every transfer and answers reads from a script:
// first from a queue of answers, then from a responder function, else with every register at 0
// (the low bytes kept, the high bytes cleared, as the hardware answers). It can be told to fail
// its open or its transfers. Safe to use from several threads.
class ScriptedPifDriver final : public IPifDriver {
public:
    struct Record {
        uint32_t code = 0;
        std::vector<uint16_t> words;  // as handed over, before any answer
        bool ok = false;              // the transfer succeeded

        friend bool operator==(const Record&, const Record&) = default;
    };
    // The answer words to a read request; shorter answers leave the rest of the buffer as it was,
    // longer ones are cut to the request's length.
    using Responder = std::function<std::vector<uint16_t>(std::span<const uint16_t> request)>;

    bool Open() override;
    int Transfer(uint32_t code, std::span<uint16_t> words) override;
    void Close() override;

    void SetFailOpen(bool fail);
    void SetFailTransfers(bool fail);
    void QueueAnswer(std::vector<uint16_t> answer);
    void SetResponder(Responder responder);

    [[nodiscard]] bool IsOpen() const;
    [[nodiscard]] int GetOpenCount() const;
    [[nodiscard]] int GetCloseCount() const;
    [[nodiscard]] std::vector<Record> GetRecords() const;
    // The records so far, and forgets them.
    std::vector<Record> TakeRecords();
    // The frames of the successful writes so far, and forgets every record.
    std::vector<std::vector<uint16_t>> TakeWrites();

    // A register word as the hardware uses it: low byte register, high byte value.
    static constexpr uint16_t Word(uint8_t reg, uint8_t value) {
        return static_cast<uint16_t>(reg | (value << 8));
    }

private:
    mutable std::mutex m_lock;
    bool m_open = false;
    bool m_failOpen = false;
    bool m_failTransfers = false;
    int m_openCount = 0;
    int m_closeCount = 0;
    std::deque<std::vector<uint16_t>> m_answers;
    Responder m_responder;
    std::vector<Record> m_records;
};

}  // namespace plat
