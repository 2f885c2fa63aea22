#pragma once

#include <array>
#include <cstdint>

class CPifPort;

// One measuring node on the node bus, as the frame sequencer keeps it.
struct CNodeRecord {
    // The fourth byte of the node's poll answer; 0x81 for a node that works.
    uint8_t m_byStatus = 0;
    // 0 unknown, 1 answered its poll, 2 configuration just read, 3 measurement values current,
    // 4 stopped answering.
    uint8_t m_nState = 0;
    uint8_t m_nNextState = 0;
    // First reply word of the node's request after the poll answers, and how many it produces.
    int m_nReplyStart = 0;
    int m_nReplyWords = 0;
    // Registers 0 to 7: bits 31..8 the 24-bit value, bits 7..0 zero.
    std::array<int32_t, 8> m_anMeasurement{};
    // Registers 8 to 25, four bytes each, the first byte most significant.
    std::array<uint32_t, 18> m_anConfiguration{};
    // Bytes that go out with every new frame until the node's state machine replaces them.
    std::array<uint8_t, 256> m_abyRequest{};
    int m_nRequestCount = 0;
};

// Talks to up to four temperature nodes on the serial node bus behind the register port: finds
// which nodes answer, reads each new node's configuration registers once and then its
// measurement registers every poll, and keeps the last values per node. The hardware thread
// polls once a second and the temperature channels read the records on the same thread.
//
// A frame is built and sent only when a node needs a new request; otherwise the control words
// make the bus repeat the last frame and the answers are read again at the next poll.
class CPifFrameSeq {
public:
    static constexpr int NODE_COUNT = 4;
    static constexpr int BUFFER_WORDS = 512;

    CPifFrameSeq();
    virtual ~CPifFrameSeq() = default;

    // Keeps the port and forgets every node's state and queued request.
    void SetChannel(CPifPort* port);
    // One bus cycle.
    void Poll();

    [[nodiscard]] const CNodeRecord& GetNode(int node) const { return m_aNodes.at(node); }
    [[nodiscard]] int GetChainLength() const { return m_nChainLength; }
    // The address byte a node puts first in its poll answer: 0x30, 0x60, 0x90, 0xC0.
    static constexpr uint8_t AddressByte(int node) {
        return static_cast<uint8_t>((3 - node) << 4 | node << 6);
    }

private:
    void ParseReplies();
    void StepNode(int node);
    void NodeRequest1(int node);
    void NodeRequest2(int node);
    void CopyReply8(int node);
    void CopyReply18(int node);
    void BuildPollFrame();
    void ReadReplyHeader();
    void ResetNodes();

    void AppendFrameByte(uint8_t value);
    void QueueRequestByte(int node, uint8_t value);
    [[nodiscard]] uint8_t ReplyByte(int index) const;
    // True when the reply word at `index` carries the node's address byte.
    [[nodiscard]] bool ReplyHasAddress(int index, int node) const;
    void WriteControl(uint8_t first, uint8_t second);
    void WriteRun();

    CPifPort* m_pPort = nullptr;
    std::array<uint16_t, 2> m_anControlFrame{};
    std::array<uint16_t, BUFFER_WORDS> m_anReply{};
    int m_nReplyLength = 0;
    std::array<uint16_t, BUFFER_WORDS> m_anFrame{};
    int m_nFrameLength = 0;
    uint8_t m_nMode = 0;
    int m_nChainLength = 0;
    bool m_bSend = true;
    std::array<CNodeRecord, NODE_COUNT> m_aNodes{};
};
