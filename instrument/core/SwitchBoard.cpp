/*
 * Turns mode, line and group requests into changes of a relay image that reaches the hardware only
 * through Write. The mode comes first, since SetMode opens every group relay; lines and groups
 * follow, then Write. The group setters end in SetGroupBits, which refuses while the mode lock is
 * set; setting a known mode without the lock releases it.
 */
#include "instrument/core/SwitchBoard.h"

#include <bit>

#include "instrument/core/PifPort.h"

namespace {

// Relay of mask bit j, counted from the group's first relay.
constexpr std::array<int, 8> kMaskBitOffset{12, 8, 4, 0, 24, 28, 20, 16};
// Mask bits in the argument order of the group setters.
constexpr std::array<int, 8> kArgumentBit{1, 2, 3, 0, 5, 6, 7, 4};

// The groups interleave, each taking every fourth relay from its first: group 0 has 8, 12 and so
// on to 36, group 3 has 11 to 39. Mask bit 0 of group 0 is relay 8 + 12 = 20.
constexpr int kGroup0 = 8;
constexpr int kGroup1 = 9;
constexpr int kGroup2 = 10;
constexpr int kGroup3 = 11;
constexpr uint8_t kAllBits = 0xFF;
constexpr uint8_t kLowBits = 0x0F;
constexpr uint8_t kHighBits = 0xF0;

struct ModeRelays {
    int mode;
    std::array<uint8_t, 4> relays4to7;
    uint8_t rangeBit;
    uint8_t lock;
};

constexpr std::array<ModeRelays, 8> kModes{{
    {0, {0, 1, 0, 1}, 0, 0},
    {1, {0, 1, 1, 0}, 0, 0},
    {2, {0, 1, 1, 0}, 0, 0},
    {10, {0, 1, 1, 0}, 0, 0},
    {3, {0, 1, 1, 0}, 1, 0},
    {4, {0, 1, 0, 0}, 1, 0},
    {5, {1, 1, 0, 1}, 1, 1},
    {6, {0, 0, 0, 0}, 1, 0},
}};

constexpr int kLockedMode = 5;

}  // namespace

bool CSwitchBoard::SetMode(int mode) {
    for (int relay = 8; relay < RELAY_COUNT; ++relay) {
        m_abRelay[relay] = 0;
    }
    // Stored before the lookup, so GetMode returns an unknown mode too.
    m_nMode = mode;
    for (const ModeRelays& entry : kModes) {
        if (entry.mode != mode) {
            continue;
        }
        for (int i = 0; i < 4; ++i) {
            m_abRelay[4 + i] = entry.relays4to7[i];
        }
        m_nRangeBit = entry.rangeBit;
        m_bModeLock = entry.lock;
        // Mask bit 2 of group 3 (11 + 4) and mask bit 1 of group 2 (10 + 8), set directly because
        // the lock makes the group setters refuse.
        if (mode == kLockedMode) {
            m_abRelay[15] = 1;
            m_abRelay[18] = 1;
        }
        return true;
    }
    return false;
}

// No state closes both relays of a pair; one outside 0 to 3 leaves the pair as it was.
void CSwitchBoard::SetLinePair(int first, int state) {
    switch (state) {
        case 0:
            m_abRelay[first] = 0;
            m_abRelay[first + 1] = 1;
            break;
        case 1:
        case 2:
            m_abRelay[first] = 1;
            m_abRelay[first + 1] = 0;
            break;
        case 3:
            m_abRelay[first] = 0;
            m_abRelay[first + 1] = 0;
            break;
        default:
            break;
    }
}

std::optional<CSwitchBoard::TiedPair> CSwitchBoard::SplitPair(uint8_t mask) {
    if (std::popcount(mask) != 2) {
        return std::nullopt;
    }
    // The lowest set bit stays: mask 0x24 gives kept 0x04 and moved 0x20.
    const auto kept = static_cast<uint8_t>(1u << std::countr_zero(mask));
    return TiedPair{kept, static_cast<uint8_t>(mask & ~kept)};
}

bool CSwitchBoard::SetLineA(int state) {
    SetLinePair(2, state);
    return true;
}

bool CSwitchBoard::SetLineB(int state) {
    SetLinePair(0, state);
    return true;
}

bool CSwitchBoard::SetGroupBits(int firstRelay, uint8_t mask, uint8_t bits) {
    if (m_bModeLock != 0) {
        return false;
    }
    for (int j = 0; j < 8; ++j) {
        // Relays outside `bits` keep their state, so the halves of group 3 change independently:
        // low mask 0x01 closes relay 23, opens 11, 15 and 19 and leaves the high half alone.
        if (bits & (1 << j)) {
            m_abRelay[firstRelay + kMaskBitOffset[j]] = (mask >> j) & 1;
        }
    }
    return true;
}

uint8_t CSwitchBoard::MaskOfStates(std::initializer_list<Relay> states) {
    uint8_t mask = 0;
    int i = 0;
    for (Relay state : states) {
        if (state == Relay::Closed) {
            // The position picks the bit: the first state sets bit 1, the fourth bit 0. A list of
            // four leaves the high bits 0.
            mask |= static_cast<uint8_t>(1 << kArgumentBit[i]);
        }
        ++i;
    }
    return mask;
}

bool CSwitchBoard::SetGroup0Mask(uint8_t mask) {
    return SetGroupBits(kGroup0, mask, kAllBits);
}

bool CSwitchBoard::SetGroup1Mask(uint8_t mask) {
    return SetGroupBits(kGroup1, mask, kAllBits);
}

bool CSwitchBoard::SetGroup2Mask(uint8_t mask) {
    return SetGroupBits(kGroup2, mask, kAllBits);
}

bool CSwitchBoard::SetGroup3LowMask(uint8_t mask) {
    return SetGroupBits(kGroup3, mask, kLowBits);
}

bool CSwitchBoard::SetGroup3HighMask(uint8_t mask) {
    return SetGroupBits(kGroup3, mask, kHighBits);
}

bool CSwitchBoard::SetGroup0(Relay s1, Relay s2, Relay s3, Relay s0, Relay s5, Relay s6, Relay s7,
                             Relay s4) {
    return SetGroup0Mask(MaskOfStates({s1, s2, s3, s0, s5, s6, s7, s4}));
}

bool CSwitchBoard::SetGroup1(Relay s1, Relay s2, Relay s3, Relay s0, Relay s5, Relay s6, Relay s7,
                             Relay s4) {
    return SetGroup1Mask(MaskOfStates({s1, s2, s3, s0, s5, s6, s7, s4}));
}

bool CSwitchBoard::SetGroup2(Relay s1, Relay s2, Relay s3, Relay s0, Relay s5, Relay s6, Relay s7,
                             Relay s4) {
    return SetGroup2Mask(MaskOfStates({s1, s2, s3, s0, s5, s6, s7, s4}));
}

bool CSwitchBoard::SetGroup3Low(Relay s1, Relay s2, Relay s3, Relay s0) {
    return SetGroup3LowMask(MaskOfStates({s1, s2, s3, s0}));
}

bool CSwitchBoard::SetGroup3High(Relay s5, Relay s6, Relay s7, Relay s4) {
    // The high half takes its states in the order of mask bits 5, 6, 7, 4.
    return SetGroup3HighMask(
        MaskOfStates({Relay::Open, Relay::Open, Relay::Open, Relay::Open, s5, s6, s7, s4}));
}

bool CSwitchBoard::Write(int a, int b, int c) {
    std::array<uint16_t, 6> words{};
    for (int k = 0; k < 5; ++k) {
        uint8_t packed = 0;
        for (int i = 0; i < 8; ++i) {
            packed |= static_cast<uint8_t>((m_abRelay[8 * k + i] & 1) << i);
        }
        // Relay 8k goes to the lowest bit of the high byte. Mode 0 on a fresh image closes relays
        // 5 and 7, so the first word is 0xA01A.
        words[k] = static_cast<uint16_t>((0x1A + k) | packed << 8);
    }
    // With a = 1, b = 0, c = 1 and the range bit set this is 1 + 4 + 16 = 0x15, and the word is
    // 0x1562.
    const int control = (a & 1) + 2 * (b & 1) + 4 * (c & 1) + 16 * (m_nRangeBit & 1);
    words[5] = static_cast<uint16_t>(0x62 | control << 8);
    return m_pPort != nullptr && m_pPort->Write(words);
}
