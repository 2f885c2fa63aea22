#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzRoot.h"
#include "fuzz/HardwareReplies.h"
#include "instrument/core/PifFrameSeq.h"

// Input: the node bus's answers to the frame sequencer's polls, byte by byte. Whatever the
// nodes answer, the chain and every node stay within their states, and the requests and replies
// within the buffers.

namespace {

using fuzz::Require;

constexpr int kMaxPolls = 200;

void CheckNodes(const CPifFrameSeq& seq) {
    Require(seq.GetChainLength() >= 0 && seq.GetChainLength() <= CPifFrameSeq::NODE_COUNT);
    for (int n = 0; n < CPifFrameSeq::NODE_COUNT; ++n) {
        const CNodeRecord& node = seq.GetNode(n);
        Require(node.m_nState <= 4 && node.m_nNextState <= 4);
        Require(node.m_nRequestCount >= 0 &&
                node.m_nRequestCount <= static_cast<int>(node.m_abyRequest.size()));
        Require(node.m_nReplyStart >= 0 && node.m_nReplyWords >= 0 &&
                node.m_nReplyStart + node.m_nReplyWords <= CPifFrameSeq::BUFFER_WORDS);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    fuzz::InputHardware hardware(input);
    CPifFrameSeq seq;
    seq.SetChannel(&hardware.GetPort());
    for (int poll = 0; poll < kMaxPolls && input.remaining_bytes() > 0; ++poll) {
        hardware.Step();
        seq.Poll();
        CheckNodes(seq);
    }
    return 0;
}
