/*
 * Runs a small state machine per bus node on top of the register port. Each Poll first reads the
 * answers to the frame sent last, decides which nodes are present, and steps those with a good
 * status. Only when a step has changed a request does it build and send a new frame; otherwise it
 * restarts the bus with the old one. The reply positions stored while building a frame are what
 * the next Poll decodes with, so decoding has to come before building.
 */
#include "instrument/core/PifFrameSeq.h"

#include <span>

#include "instrument/core/PifPort.h"

namespace {

constexpr uint8_t kControlRegister = 0x30;
constexpr uint8_t kFrameRegister = 0x31;
constexpr uint8_t kReplyRegister = 0xC5;
constexpr uint8_t kStatusOk = 0x81;

constexpr uint8_t kControlBegin = 0x20;
constexpr uint8_t kControlEnd = 0x40;
constexpr uint8_t kRun = 0x04;
constexpr uint8_t kModeSent = 2;

// Every answer of a node is four bytes, one per reply word.
constexpr int kAnswerWords = 4;
constexpr int kStartSequenceBytes = 5;
constexpr int kMeasurementRegisters = 8;
constexpr int kConfigurationRegisters = 18;
// The extra byte is a closing poll of the node, whose answer shows that the register block before
// it arrived in place.
constexpr int kRequest1Bytes = kMeasurementRegisters + 1;
constexpr int kRequest2Bytes = kConfigurationRegisters + 1;
constexpr int kRequest1Words = kRequest1Bytes * kAnswerWords;
constexpr int kRequest2Words = kRequest2Bytes * kAnswerWords;
constexpr int kPollWords = CPifFrameSeq::NODE_COUNT * kAnswerWords;

// The requests a node can have queued are these two; with all four nodes asking for the larger
// one the frame and the replies stay inside the buffers, so no poll can overrun them.
static_assert(kRequest2Bytes <= static_cast<int>(sizeof(CNodeRecord::m_abyRequest)));
// The worst case is 4 * (5 + 1 + 19) = 100 frame words and 16 + 4 * 76 = 320 reply words, out of
// 512.
static_assert(CPifFrameSeq::NODE_COUNT * (kStartSequenceBytes + 1 + kRequest2Bytes) <=
              CPifFrameSeq::BUFFER_WORDS);
static_assert(kPollWords + CPifFrameSeq::NODE_COUNT * kRequest2Words <= CPifFrameSeq::BUFFER_WORDS);

constexpr uint16_t Word(uint8_t reg, uint8_t value) {
    return static_cast<uint16_t>(reg | value << 8);
}

// The node number sits in bits 5 and 6, above a five-bit register number: node 2, register 3 gives
// 0x43.
constexpr uint8_t NodeByte(int node, int low) {
    return static_cast<uint8_t>(node << 5 | low);
}

}  // namespace

// Each word carries its register in the low byte from the start, so later code sets or reads the
// high byte. The zero data bytes match no node address, so replies not yet read count as absent.
CPifFrameSeq::CPifFrameSeq() {
    m_anControlFrame.fill(Word(kControlRegister, 0));
    m_anReply.fill(Word(kReplyRegister, 0));
    m_anFrame.fill(Word(kFrameRegister, 0));
}

void CPifFrameSeq::SetChannel(CPifPort* port) {
    m_pPort = port;
    ResetNodes();
}

// The last measurement and configuration values stay in the records.
void CPifFrameSeq::ResetNodes() {
    for (CNodeRecord& node : m_aNodes) {
        node.m_nState = 0;
        node.m_nNextState = 0;
        node.m_nReplyStart = 0;
        node.m_nReplyWords = 0;
        node.m_nRequestCount = 0;
    }
}

// A node that works from the start is found in the second call, has its configuration copied in
// the third and its first measurement values in the fourth.
void CPifFrameSeq::Poll() {
    if (m_pPort == nullptr) {
        return;
    }
    if (m_nReplyLength > 0) {
        // A failed read leaves the previous answers, which then decode as before.
        m_pPort->Read(std::span(m_anReply).first(m_nReplyLength));
        ParseReplies();
        for (int n = 0; n < NODE_COUNT; ++n) {
            CNodeRecord& node = m_aNodes[n];
            // ParseReplies and StepNode only propose a next state, and it takes effect here. A
            // newly found node therefore moves from 0 to 1 and queues its first request within the
            // same poll.
            node.m_nState = node.m_nNextState;
            if (node.m_nState != 0 && node.m_byStatus == kStatusOk) {
                StepNode(n);
            }
        }
    }
    if (!m_bSend) {
        WriteControl(kControlEnd, 0x00);
        WriteRun();
        return;
    }
    m_nFrameLength = 0;
    // Both builders add to these lengths, and BuildPollFrame has to run first: ReadReplyHeader
    // places the register replies behind the poll answers it has counted.
    m_nReplyLength = 0;
    BuildPollFrame();
    ReadReplyHeader();
    m_bSend = false;
    WriteControl(kControlBegin, 0x00);
    m_nMode = 0;
    m_pPort->Write(std::span(m_anFrame).first(m_nFrameLength));
    m_nMode = kModeSent;
    WriteControl(kControlEnd, 0x00);
    WriteRun();
}

void CPifFrameSeq::WriteControl(uint8_t first, uint8_t second) {
    m_anControlFrame[0] = Word(kControlRegister, first);
    m_anControlFrame[1] = Word(kControlRegister, second);
    m_pPort->Write(m_anControlFrame);
}

// Once a frame has been sent the mode stays 2, so this writes 0x06 for new and repeated frames
// alike.
void CPifFrameSeq::WriteRun() {
    const std::array<uint16_t, 1> run{Word(kControlRegister, m_nMode | kRun)};
    m_pPort->Write(run);
}

void CPifFrameSeq::AppendFrameByte(uint8_t value) {
    m_anFrame[m_nFrameLength++] = Word(kFrameRegister, value);
}

// There is no bounds check: StepNode zeroes the count before each request, and the longest request
// is 19 bytes.
void CPifFrameSeq::QueueRequestByte(int node, uint8_t value) {
    CNodeRecord& record = m_aNodes[node];
    record.m_abyRequest[record.m_nRequestCount++] = value;
}

// Nodes beyond the unbroken chain get a start sequence before all nodes are polled. With a chain
// length of 2 the frame begins with 10 bytes for nodes 2 and 3, followed by 4 poll bytes that
// bring 16 reply words.
void CPifFrameSeq::BuildPollFrame() {
    for (int n = m_nChainLength; n < NODE_COUNT; ++n) {
        AppendFrameByte(NodeByte(n, 0x9F));
        for (int i = 1; i < kStartSequenceBytes; ++i) {
            AppendFrameByte(0);
        }
    }
    for (int n = 0; n < NODE_COUNT; ++n) {
        AppendFrameByte(NodeByte(n, 0x1F));
        m_nReplyLength += kAnswerWords;
    }
}

// Appends the queued requests and notes where each node's replies will land. Node 0 with 36 words
// and node 1 with 76 start at words 16 and 52, and the total is 128.
void CPifFrameSeq::ReadReplyHeader() {
    int start = m_nReplyLength;
    for (CNodeRecord& node : m_aNodes) {
        for (int i = 0; i < node.m_nRequestCount; ++i) {
            AppendFrameByte(node.m_abyRequest[i]);
        }
        node.m_nReplyStart = start;
        start += node.m_nReplyWords;
    }
    m_nReplyLength = start;
}

uint8_t CPifFrameSeq::ReplyByte(int index) const {
    return static_cast<uint8_t>(m_anReply[index] >> 8);
}

bool CPifFrameSeq::ReplyHasAddress(int index, int node) const {
    return ReplyByte(index) == AddressByte(node);
}

void CPifFrameSeq::ParseReplies() {
    m_nChainLength = 0;
    bool unbroken = true;
    for (int n = 0; n < NODE_COUNT; ++n) {
        CNodeRecord& node = m_aNodes[n];
        const int answer = n * kAnswerWords;
        const bool present = ReplyHasAddress(answer, n);
        // The chain ends at the first gap: with nodes 0, 1 and 3 present its length is 2.
        if (present && unbroken) {
            m_nChainLength = n + 1;
        }
        unbroken = unbroken && present;
        if (present) {
            // A node that answered with a bad status byte is asked again at every poll, so it
            // is taken up as soon as it reports ready.
            if (node.m_nState == 0 || node.m_nState == 1) {
                node.m_byStatus = ReplyByte(answer + 3);
            }
            if (node.m_nState == 0) {
                node.m_nNextState = 1;
            }
        } else if (node.m_nState == 3) {
            // State 4 lasts one poll, in which StepNode drops the node's request from the frame.
            node.m_nNextState = 4;
        } else if (node.m_nState == 1) {
            // It never got a request, so it has nothing to clear.
            node.m_nNextState = 0;
        }
    }
}

void CPifFrameSeq::StepNode(int n) {
    CNodeRecord& node = m_aNodes[n];
    switch (node.m_nState) {
        case 1:
            node.m_nRequestCount = 0;
            node.m_nReplyWords = 0;
            NodeRequest2(n);
            m_bSend = true;
            node.m_nNextState = 2;
            break;
        case 2:
            // The copy relies on m_nReplyStart, which is overwritten when the new frame is built
            // later in the same Poll.
            CopyReply18(n);
            node.m_nRequestCount = 0;
            node.m_nReplyWords = 0;
            NodeRequest1(n);
            m_bSend = true;
            node.m_nNextState = 3;
            break;
        // Leaves m_bSend alone, so the same frame repeats and brings fresh values at each poll.
        case 3:
            CopyReply8(n);
            node.m_nNextState = 3;
            break;
        case 4:
            node.m_nRequestCount = 0;
            node.m_nReplyWords = 0;
            m_bSend = true;
            node.m_nNextState = 0;
            break;
        default:
            break;
    }
}

void CPifFrameSeq::NodeRequest1(int n) {
    for (int r = 0; r < kMeasurementRegisters; ++r) {
        QueueRequestByte(n, NodeByte(n, r));
    }
    QueueRequestByte(n, NodeByte(n, 0x1F));
    m_aNodes[n].m_nReplyWords = kRequest1Words;
}

void CPifFrameSeq::NodeRequest2(int n) {
    for (int r = 0; r < kConfigurationRegisters; ++r) {
        QueueRequestByte(n, NodeByte(n, kMeasurementRegisters + r));
    }
    QueueRequestByte(n, NodeByte(n, 0x1F));
    m_aNodes[n].m_nReplyWords = kRequest2Words;
}

void CPifFrameSeq::CopyReply8(int n) {
    CNodeRecord& node = m_aNodes[n];
    const int start = node.m_nReplyStart;
    // The answer to the closing poll lies 32 words after the start. Without the node's address
    // there, the previous values are kept.
    if (!ReplyHasAddress(start + kMeasurementRegisters * kAnswerWords, n)) {
        return;
    }
    for (int r = 0; r < kMeasurementRegisters; ++r) {
        const int word = start + r * kAnswerWords;
        // The first byte goes to the top so that the sign of the 24-bit value lands in bit 31:
        // bytes FF FF FE give -512, which is -2 * 256. The fourth byte is ignored.
        const uint32_t value = uint32_t{ReplyByte(word)} << 24 |
                               uint32_t{ReplyByte(word + 1)} << 16 |
                               uint32_t{ReplyByte(word + 2)} << 8;
        node.m_anMeasurement[r] = static_cast<int32_t>(value);
    }
}

void CPifFrameSeq::CopyReply18(int n) {
    CNodeRecord& node = m_aNodes[n];
    const int start = node.m_nReplyStart;
    if (!ReplyHasAddress(start + kConfigurationRegisters * kAnswerWords, n)) {
        return;
    }
    for (int r = 0; r < kConfigurationRegisters; ++r) {
        const int word = start + r * kAnswerWords;
        node.m_anConfiguration[r] =
            uint32_t{ReplyByte(word)} << 24 | uint32_t{ReplyByte(word + 1)} << 16 |
            uint32_t{ReplyByte(word + 2)} << 8 | uint32_t{ReplyByte(word + 3)};
    }
}
