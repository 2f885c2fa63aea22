#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "instrument/core/PifFrameSeq.h"
#include "platform/devices/ScriptedPifDriver.h"

namespace testing_support {

// The node bus behind the port: the frame of the last begin/end pair, answered by position as
// the nodes reply to its bytes.
class NodeBus {
public:
    struct Node {
        bool plugged = false;
        uint8_t status = 0x81;
        std::array<uint32_t, 26> registers{};
        // Answer the last byte of the frame, the poll that ends the last request, with zeros,
        // as a node out of step would.
        bool dropTrailingPoll = false;
    };

    explicit NodeBus(plat::ScriptedPifDriver& driver) : m_driver(driver) {
        driver.SetResponder([this](std::span<const uint16_t> request) {
            std::vector<uint16_t> answer;
            for (size_t i = 0; i < request.size(); ++i) {
                const uint8_t value = i < m_replies.size() ? m_replies[i] : 0;
                answer.push_back(
                    plat::ScriptedPifDriver::Word(static_cast<uint8_t>(request[i]), value));
            }
            return answer;
        });
    }

    // Takes the frames the sequencer wrote since the last call and runs the frame, as the bus
    // does at the run word; call it after changing a node to have the change answered at once.
    std::vector<std::vector<uint16_t>> Take() {
        auto writes = m_driver.TakeWrites();
        for (const auto& words : writes) {
            if (words.size() == 2 && words[0] == Control(0x20)) {
                m_collecting = true;
                m_frame.clear();
            } else if (words.size() == 2 && words[0] == Control(0x40)) {
                m_collecting = false;
            } else if (m_collecting) {
                for (uint16_t word : words) {
                    m_frame.push_back(static_cast<uint8_t>(word >> 8));
                }
            }
        }
        Run();
        return writes;
    }

    std::array<Node, 4> nodes{};

private:
    static constexpr uint16_t Control(uint8_t value) {
        return plat::ScriptedPifDriver::Word(0x30, value);
    }

    void Run() {
        m_replies.clear();
        for (size_t i = 0; i < m_frame.size(); ++i) {
            const uint8_t byte = m_frame[i];
            const int n = (byte >> 5) & 3;
            if (byte & 0x80) {
                i += 4;  // sequence start or register write: four bytes follow, no reply
                continue;
            }
            const Node& node = nodes[n];
            const int reg = byte & 0x1F;
            std::array<uint8_t, 4> reply{};
            if (node.plugged && reg == 0x1F) {
                if (!(node.dropTrailingPoll && i + 1 == m_frame.size())) {
                    reply = {CPifFrameSeq::AddressByte(n), 0x01, 0x08, node.status};
                }
            } else if (node.plugged && reg < 26) {
                const uint32_t v = node.registers[reg];
                reply = {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
                         static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
                if (reg < 8) {
                    reply = {static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
                             static_cast<uint8_t>(v), 0};
                }
            }
            m_replies.insert(m_replies.end(), reply.begin(), reply.end());
        }
    }

    plat::ScriptedPifDriver& m_driver;
    bool m_collecting = false;
    std::vector<uint8_t> m_frame;
    std::vector<uint8_t> m_replies;
};

}  // namespace testing_support
