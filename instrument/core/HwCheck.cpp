#include "instrument/core/HwCheck.h"

#include <algorithm>

namespace {

// The relays of each string, character by character.
constexpr std::array<std::array<int, 8>, 5> kStringRelays{{
    {22, 18, 14, 10, 34, 38, 30, 26},
    {20, 16, 12, 8, 32, 36, 28, 24},
    {23, 19, 15, 11, 35, 39, 31, 27},
    {21, 17, 13, 9, 33, 37, 29, 25},
    {0, 1, 2, 3, 4, 5, 6, 7},
}};
constexpr std::array<int, 2> kUntestedRelays{4, 5};
constexpr int kStringE = 4;

bool AllNonZero(const uint8_t* first, const uint8_t* last) {
    return std::all_of(first, last, [](uint8_t b) { return b != 0; });
}

bool AllPassed(const char* first, const char* last) {
    return std::all_of(first, last, [](char c) { return c == '1'; });
}

}  // namespace

const std::array<int, 8>& CHwCheck::StringRelays(int index) {
    return kStringRelays.at(index);
}

void CHwCheck::ResetGroup1() {
    m_abStatus.fill(0);
    // A check that ends at its first preliminary test leaves no pass of an earlier run behind.
    m_abPreliminary.fill(false);
    m_bAllFour = false;
    m_bRelays0To3 = false;
    m_bRelays4To7 = false;
    m_bEvaluated1 = false;
}

void CHwCheck::EvaluateGroup1() {
    for (uint8_t& status : m_abStatus) {
        if ((status & (OPEN_PASSED | CLOSED_PASSED)) == (OPEN_PASSED | CLOSED_PASSED)) {
            status |= PASS_MARK;
        }
    }
    for (int s = 0; s < STRING_COUNT; ++s) {
        for (int j = 0; j < 8; ++j) {
            m_aszString[s][j] = (m_abStatus[kStringRelays[s][j]] & PASS_MARK) ? '1' : '0';
        }
        m_aszString[s][8] = '\0';
    }
    // These relays have no path the check can measure; they are shown as untested rather than
    // as passed or failed.
    for (int relay : kUntestedRelays) {
        m_aszString[kStringE][relay] = NOT_TESTED;
    }
    for (int s = 0; s < 4; ++s) {
        m_abStringOk[s] = AllPassed(m_aszString[s].data(), m_aszString[s].data() + 8);
    }
    m_bAllFour = std::all_of(m_abStringOk.begin(), m_abStringOk.end(), [](bool ok) { return ok; });
    const char* e = m_aszString[kStringE].data();
    m_bRelays0To3 = AllPassed(e, e + 4);
    m_bRelays4To7 = AllPassed(e + 4, e + 8);
    m_bEvaluated1 = true;
}

std::string_view CHwCheck::GetString(int index) const {
    return std::string_view(m_aszString.at(index).data());
}

void CHwCheck::ResetGroup2() {
    m_abGroup2.fill(0);
    m_bResult2 = false;
    m_bEvaluated2 = false;
}

void CHwCheck::EvaluateGroup2() {
    m_bResult2 = AllNonZero(m_abGroup2.data(), m_abGroup2.data() + GROUP2_BYTES);
    m_bEvaluated2 = true;
}

void CHwCheck::ResetGroup3() {
    for (auto& lane : m_abGroup3) {
        lane.fill(0);
    }
    m_abResult3.fill(false);
    m_bEvaluated3 = false;
}

void CHwCheck::EvaluateGroup3() {
    // The eleventh byte of a lane is recorded but not part of its result.
    for (int lane = 0; lane < GROUP3_LANES; ++lane) {
        m_abResult3[lane] = AllNonZero(m_abGroup3[lane].data(), m_abGroup3[lane].data() + 10);
    }
    m_bEvaluated3 = true;
}

void CHwCheck::ResetGroup4() {
    m_abGroup4.fill(0);
    m_bResult4 = false;
    m_bEvaluated4 = false;
}

void CHwCheck::EvaluateGroup4() {
    m_bResult4 = AllNonZero(m_abGroup4.data(), m_abGroup4.data() + GROUP4_BYTES);
    m_bEvaluated4 = true;
}
