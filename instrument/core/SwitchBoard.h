#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>

class CPifPort;

// The register image of the relay and multiplexer board that joins the supply and the measuring
// channels to the terminals of the device under test: one state per relay, a range bit and a
// mode lock. The setters change the image only; Write packs it into six register words.
// Hardware thread only.
class CSwitchBoard {
public:
    // Two terminals that one group's relays join on its bus: the one that stays there and the
    // one a release moves elsewhere.
    struct TiedPair {
        uint8_t kept;
        uint8_t moved;
    };

    static constexpr int RELAY_COUNT = 40;
    enum class Relay : uint8_t { Open, Closed };

    CSwitchBoard() = default;
    virtual ~CSwitchBoard() = default;

    void AttachPort(CPifPort* port) { m_pPort = port; }

    // Opens relays 8 to 39 and sets relays 4 to 7, the range bit and the mode lock for the mode.
    // False for a mode the board does not know, which keeps relays 4 to 7, bit and lock.
    [[nodiscard]] bool SetMode(int mode);
    // Line pair A is relays 2 and 3, pair B relays 0 and 1.
    bool SetLineA(int state);
    bool SetLineB(int state);

    // Joins line B's return to line A's, as the range bit does, leaving every relay as it is.
    void JoinLines() { m_nRangeBit = 1; }
    // The pair a group mask ties, if it selects exactly two terminals.
    [[nodiscard]] static std::optional<TiedPair> SplitPair(uint8_t mask);

    // Mask bit j of a group selects one of its relays; refused while the mode lock is set.
    bool SetGroup0Mask(uint8_t mask);
    bool SetGroup1Mask(uint8_t mask);
    bool SetGroup2Mask(uint8_t mask);
    bool SetGroup3LowMask(uint8_t mask);
    bool SetGroup3HighMask(uint8_t mask);
    // The same groups by relay states, in the order of mask bits 1, 2, 3, 0, 5, 6, 7, 4.
    bool SetGroup0(Relay s1, Relay s2, Relay s3, Relay s0, Relay s5, Relay s6, Relay s7, Relay s4);
    bool SetGroup1(Relay s1, Relay s2, Relay s3, Relay s0, Relay s5, Relay s6, Relay s7, Relay s4);
    bool SetGroup2(Relay s1, Relay s2, Relay s3, Relay s0, Relay s5, Relay s6, Relay s7, Relay s4);
    bool SetGroup3Low(Relay s1, Relay s2, Relay s3, Relay s0);
    bool SetGroup3High(Relay s5, Relay s6, Relay s7, Relay s4);

    // Sends the image with the caller's control bits a, b and c (0 or 1); a failed write keeps
    // the image, so the next Write sends it again.
    bool Write(int a, int b, int c);

    [[nodiscard]] bool GetRelay(int relay) const { return m_abRelay.at(relay) != 0; }
    [[nodiscard]] uint8_t GetRangeBit() const { return m_nRangeBit; }
    [[nodiscard]] bool IsModeLocked() const { return m_bModeLock != 0; }
    [[nodiscard]] int GetMode() const { return m_nMode; }

private:
    // Sets the relays of the mask bits in `bits` from the mask.
    bool SetGroupBits(int firstRelay, uint8_t mask, uint8_t bits);
    // Relay states in argument order of the group setters: mask bits 1, 2, 3, 0, 5, 6, 7, 4.
    static uint8_t MaskOfStates(std::initializer_list<Relay> states);
    void SetLinePair(int first, int state);

    CPifPort* m_pPort = nullptr;
    std::array<uint8_t, RELAY_COUNT> m_abRelay{};
    uint8_t m_nRangeBit = 0;
    uint8_t m_bModeLock = 0;
    int m_nMode = 0;
};
