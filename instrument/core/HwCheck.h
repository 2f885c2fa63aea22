#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// The results of the four hardware checks. Each check family fills the bytes of its group while
// it switches and measures, then calls the group's evaluation, which condenses them into pass
// flags and, for the relay check, into '0'/'1' strings. Hardware thread only.
class CHwCheck {
public:
    static constexpr int RELAY_COUNT = 40;
    static constexpr int GROUP2_BYTES = 28;
    static constexpr int GROUP3_LANES = 3;
    static constexpr int GROUP3_LANE_BYTES = 11;
    static constexpr int GROUP4_BYTES = 3;
    // The relay check's preliminary tests: no current on line A (P1) and line B (P2) with every
    // relay open, current on line A (P3) and line B (P4) with every relay closed.
    static constexpr int PRELIMINARY_COUNT = 4;
    // Check bytes of group 2, each the first of a run: the two reference resistors of the
    // temperature channels, the four converter channels delivering data, the three converter
    // links, reading a of each supply channel positive, negative and both, reading b of
    // channels 0 and 2 at the output's limit and above 5 V, the range and the path flag of
    // each voltage channel, and each current channel on every range.
    static constexpr int GROUP2_REFERENCE = 0;
    static constexpr int GROUP2_PRESENT = 2;
    static constexpr int GROUP2_CONVERTER = 6;
    static constexpr int GROUP2_POSITIVE = 9;
    static constexpr int GROUP2_NEGATIVE = 12;
    static constexpr int GROUP2_BOTH = 15;
    static constexpr int GROUP2_DELIVERED = 18;
    static constexpr int GROUP2_ABOVE = 20;
    static constexpr int GROUP2_RANGE = 22;
    static constexpr int GROUP2_PATH = 24;
    static constexpr int GROUP2_CURRENT = 26;
    // Bits of a relay's status byte: the open test passed, the closed test passed, passed.
    static constexpr uint8_t OPEN_PASSED = 0x01;
    static constexpr uint8_t CLOSED_PASSED = 0x02;
    static constexpr uint8_t PASS_MARK = 0x80;
    // The character of a relay in the strings whose paths the check cannot test: relay 4 has no
    // electrical function and relay 5 no test point.
    static constexpr char NOT_TESTED = '-';

    CHwCheck() = default;
    virtual ~CHwCheck() = default;

    void ResetGroup1();
    void EvaluateGroup1();
    void ResetGroup2();
    void EvaluateGroup2();
    void ResetGroup3();
    void EvaluateGroup3();
    void ResetGroup4();
    void EvaluateGroup4();

    // Relay check: adds the tests a relay has passed (OPEN_PASSED, CLOSED_PASSED; PASS_MARK
    // counts it as passed whatever its tests) to its status byte.
    void RecordRelayPassed(int relay, uint8_t passed) { m_abStatus.at(relay) |= passed; }
    [[nodiscard]] uint8_t GetRelayStatus(int relay) const { return m_abStatus.at(relay); }
    void RecordPreliminary(int index, bool passed) { m_abPreliminary.at(index) = passed; }
    [[nodiscard]] bool IsPreliminaryPassed(int index) const { return m_abPreliminary.at(index); }
    // The relays of string 0 to 4, character by character.
    [[nodiscard]] static const std::array<int, 8>& StringRelays(int index);
    // Strings A to D: the relays of groups 2, 0, 3 and 1 of the switch board by mask bit;
    // string E: relays 0 to 7.
    [[nodiscard]] std::string_view GetString(int index) const;
    [[nodiscard]] bool GetStringFlag(int index) const { return m_abStringOk.at(index); }
    [[nodiscard]] bool IsAllFour() const { return m_bAllFour; }
    [[nodiscard]] bool IsRelays0To3() const { return m_bRelays0To3; }
    [[nodiscard]] bool IsRelays4To7() const { return m_bRelays4To7; }
    [[nodiscard]] bool IsGroup1Evaluated() const { return m_bEvaluated1; }

    // Groups 2 to 4: each check byte 1 when its test passed, 0 when it failed.
    void RecordGroup2(int index, bool passed) { m_abGroup2.at(index) = passed ? 1 : 0; }
    [[nodiscard]] uint8_t GetGroup2Byte(int index) const { return m_abGroup2.at(index); }
    [[nodiscard]] bool GetGroup2Result() const { return m_bResult2; }
    [[nodiscard]] bool IsGroup2Evaluated() const { return m_bEvaluated2; }

    void RecordGroup3(int lane, int index, bool passed) {
        m_abGroup3.at(lane).at(index) = passed ? 1 : 0;
    }
    [[nodiscard]] uint8_t GetGroup3Byte(int lane, int index) const {
        return m_abGroup3.at(lane).at(index);
    }
    [[nodiscard]] bool GetGroup3Result(int lane) const { return m_abResult3.at(lane); }
    [[nodiscard]] bool IsGroup3Evaluated() const { return m_bEvaluated3; }

    void RecordGroup4(int index, bool passed) { m_abGroup4.at(index) = passed ? 1 : 0; }
    [[nodiscard]] uint8_t GetGroup4Byte(int index) const { return m_abGroup4.at(index); }
    [[nodiscard]] bool GetGroup4Result() const { return m_bResult4; }
    [[nodiscard]] bool IsGroup4Evaluated() const { return m_bEvaluated4; }

private:
    static constexpr int STRING_COUNT = 5;

    std::array<uint8_t, RELAY_COUNT> m_abStatus{};
    std::array<bool, PRELIMINARY_COUNT> m_abPreliminary{};
    // Eight characters and the ending zero byte each.
    std::array<std::array<char, 9>, STRING_COUNT> m_aszString{};
    std::array<bool, 4> m_abStringOk{};
    bool m_bAllFour = false;
    bool m_bRelays0To3 = false;
    bool m_bRelays4To7 = false;
    bool m_bEvaluated1 = false;

    std::array<uint8_t, GROUP2_BYTES> m_abGroup2{};
    bool m_bResult2 = false;
    bool m_bEvaluated2 = false;

    std::array<std::array<uint8_t, GROUP3_LANE_BYTES>, GROUP3_LANES> m_abGroup3{};
    std::array<bool, GROUP3_LANES> m_abResult3{};
    bool m_bEvaluated3 = false;

    std::array<uint8_t, GROUP4_BYTES> m_abGroup4{};
    bool m_bResult4 = false;
    bool m_bEvaluated4 = false;
};
