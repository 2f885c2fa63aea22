#pragma once

#include <array>
#include <cstdint>

// Connection kinds of the terminal map.
inline constexpr int VG_KIND_Y = 0;
inline constexpr int VG_KIND_YN = 1;
inline constexpr int VG_KIND_D = 2;
inline constexpr int VG_KIND_Z = 3;
inline constexpr int VG_KIND_ZN = 4;
inline constexpr int VG_KIND_NONE = 10;
inline constexpr int VG_KIND_SINGLE = 20;

inline constexpr int MEAS_QUEUE_SIZE = 6;

// The modes of a measurement request: the winding fed and the source setup (32 A at 50 V or
// 16 A at 100 V) of one side, both sides at once, the zero-flux modes, the classic resistance
// modes of two or three resistors and the tap-changer modes of one side. Their numbers are those
// the event log and the remote's request list show. None marks an empty queue slot; DynMode has
// no start step, and numbers 12 to 14 are none.
enum class RequestMode : int8_t {
    None = 0,
    Hv32A50V = 1,
    Lv32A50V = 2,
    Hv16A100V = 3,
    Lv16A100V = 4,
    Dual16A50V = 5,
    YdnMode = 6,
    DynMode = 7,
    ZeroFlux = 8,
    ZeroFluxYdn = 9,
    Classic2R = 10,
    Classic4R = 11,
    HvTapChange = 15,
    LvTapChange = 16,
};

// One measurement request: a queue slot or the request being started.
struct MeasDefinitionExt {
    RequestMode MeasMode = RequestMode::None;
    uint8_t YNMode = 0;
    uint8_t WindingHV = 0;  // phase-pair code; low 4 bits 1, 2, 3 = phase 0, 1, 2
    uint8_t WindingLV = 0;
    std::array<uint8_t, 2> SourceHV{};
    std::array<uint8_t, 2> SourceLV{};
    uint8_t OutShort = 0;
    uint8_t ModeFlag = 0;
    // The trigger level of tap-changer runs in volts: a float, since as an integer it is 0.
    float EngineParam = 0.0f;
    std::array<uint8_t, 8> EngineMux{};
    float CurrentHV = 0.0f;
    float CurrentLV = 0.0f;
    // The outputs' voltages for the HV and the LV winding.
    float VoltsHV = 0.0f;
    float VoltsLV = 0.0f;
    uint8_t VoltageLimit = 0;
    int32_t ZeroFluxParam = 0;
};

// What a resistance or tap-changer run measures, filled by the measurement system.
struct MeasDefinition {
    uint8_t KindHV = 0;
    uint8_t KindLV = 0;
    uint8_t Clock = 0;  // 0..12, 12 counts as 0
    // HV and LV of a phase in series with one current (mode 10): an autotransformer.
    uint8_t AutoTr = 0;
    uint8_t ModeYN = 0;
    uint8_t ShortUnused = 0;
    uint8_t TapMode = 0;
    uint8_t NoLowCurrentMode = 0;
    float EngineParam = 0.0f;
    float CurrentHV = 0.1f;
    float VoltsHV = 5.0f;
    std::array<uint8_t, 3> PhaseHV{};
    float CurrentLV = 0.1f;
    float VoltsLV = 5.0f;
    std::array<uint8_t, 3> PhaseLV{};
};

// For every pair of winding connections and clock number, which LV phase pair is measured with
// each HV phase; builds the queue of up to six resistance requests of a run from the
// measurement definition and turns phase-pair codes into source and multiplexer codes.
// User-interface thread only.
class CVectGrpMap {
public:
    // The LV phase-pair code for an HV phase; 0 for pairs the table does not hold and for clock
    // numbers above 12.
    [[nodiscard]] static uint8_t Lookup(int kindHV, int kindLV, int clock, int phase);
    // The other two terminals of the same side joined; 0 for a code that is not one terminal.
    [[nodiscard]] static uint8_t BitToCode(uint8_t bit);

    // Takes the definition of the next run and builds its queue from it, the cursor at the
    // first slot.
    void Define(const MeasDefinition& def);
    [[nodiscard]] const MeasDefinition& GetDefinition() const { return m_def; }
    // Whether the unused side is shorted; the next definition's queue takes it.
    void SetShortUnused(uint8_t value) { m_def.ShortUnused = value; }
    // The definition the queue was built from.
    [[nodiscard]] const MeasDefinition& GetBuiltDefinition() const { return m_work; }
    [[nodiscard]] const std::array<MeasDefinitionExt, MEAS_QUEUE_SIZE>& GetQueue() const {
        return m_aQueue;
    }
    // The queue slot played next.
    [[nodiscard]] int GetQueueIndex() const { return m_nQueueIndex; }
    void AdvanceQueue() { ++m_nQueueIndex; }

    // Makes `request` (a queue slot's, or one of its own) the request being started.
    void SelectRequest(const MeasDefinitionExt& request) { m_current = request; }
    [[nodiscard]] const MeasDefinitionExt& GetRequest() const { return m_current; }
    // A request that sets no voltage limit may drive both sides with the supply's whole voltage.
    void ReleaseVoltageLimit();
    void DecodeTerminals();
    // Star-point completion of the current request.
    void CompleteSwitchCodes();
    // The HV voltage at which the charge of the current request's LV winding stops raising its
    // voltage: VoltsHV, or half of it for a zig-zag phase measured to its neutral. That phase
    // is two half windings on two limbs; once one limb saturates, the other takes the whole
    // phase voltage, and the HV winding on it twice what it read while the two shared.
    [[nodiscard]] float LvChargeHvLimit() const;

private:
    // The tests set a queue up as no definition builds it.
    friend struct VectGrpMapProbe;

    void BuildConnections();

    MeasDefinition m_def{};
    MeasDefinition m_work{};
    std::array<MeasDefinitionExt, MEAS_QUEUE_SIZE> m_aQueue{};
    MeasDefinitionExt m_current{};
    int m_nQueueIndex = 0;
};
