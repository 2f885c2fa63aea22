#pragma once

// The codes of the instrument core that the measurement layer, the service operations and the
// tests share with it: status codes, error bits and the step numbers named outside the family
// that runs them. A step's family is its number with the low 12 bits cleared. The core and its
// step families derive from this, so that they name the codes as their own.
struct CCoreCodes {
    // Status codes (the core's GetStatus).
    static constexpr int STATUS_NONE = 0;
    static constexpr int STATUS_RESET = 2;
    static constexpr int STATUS_INTERLOCK = 50;
    static constexpr int STATUS_STANDBY = 100;
    static constexpr int STATUS_INITIALIZING = 101;
    static constexpr int STATUS_CHARGING = 103;
    static constexpr int STATUS_MEASURING = 104;
    static constexpr int STATUS_DISCHARGING = 105;
    static constexpr int STATUS_DEMAG_ANALYZING = 111;
    static constexpr int STATUS_DEMAG_CYCLE_INIT = 112;
    static constexpr int STATUS_TAP_CHANGING = 130;
    static constexpr int STATUS_OFFSET_NULLING = 200;

    // Error bits (the core's GetErrorBits); bit 2^n is measurement error code n.
    static constexpr int ERR_POLARITY_REVERSE = 0x2;
    static constexpr int ERR_HV_LV_REVERSE = 0x4;
    static constexpr int ERR_OVP_TRIPPED = 0x8;
    static constexpr int ERR_OVER_VOLTAGE = 0x10;
    static constexpr int ERR_SUPPLY_FAIL = 0x20;
    static constexpr int ERR_ADC_INIT = 0x40;
    static constexpr int ERR_EMERGENCY = 0x80;
    static constexpr int ERR_OVER_TEMPERATURE = 0x100;
    static constexpr int ERR_MAGNETISATION_LOW = 0x200;
    static constexpr int ERR_CURRENT_LOW = 0x400;
    static constexpr int ERR_CURRENT_HIGH = 0x800;
    static constexpr int ERR_AC_OFFSET = 0x1000;
    // The windings did not answer the charge as the definition's connections make them: the
    // definition does not fit the wiring (a star taken for a delta, a neutral missing or added).
    static constexpr int ERR_DEFINITION = 0x2000;

    // A winding counts as discharged when the current of both channels reads below
    // DISCHARGED_AMPS, or below NEARLY_DISCHARGED_AMPS for more than NEARLY_DISCHARGED_CYCLES
    // step cycles (200 ms) in a row: a small remainder that no longer falls is no danger.
    static constexpr float DISCHARGED_AMPS = 0.003f;
    static constexpr float NEARLY_DISCHARGED_AMPS = 0.01f;
    static constexpr int NEARLY_DISCHARGED_CYCLES = 20;
    // The step machine's cycle, and the step cycles of a discharge before it is given up.
    static constexpr int STEP_CYCLE_MS = 200;
    static constexpr int DISCHARGE_TIMEOUT_CYCLES = 600;

    // Base steps.
    static constexpr int STEP_POWER_UP = 5;
    static constexpr int STEP_SAFE_STATE = 16;
    static constexpr int STEP_DISCHARGE_WAIT = 32;
    static constexpr int STEP_RESET = 80;
    static constexpr int STEP_INTERLOCK = 112;
    static constexpr int STEP_STANDBY = 160;
    static constexpr int STEP_OFFSET_NULLING = 192;
    static constexpr int STEP_NULLING_WAIT = 193;
    // Steps from here on belong to a running measurement family: no start step is placed
    // while one runs.
    static constexpr int STEP_FIRST_FAMILY = 0x1000;
    // The end step a measurement family pushes under its run.
    static constexpr int STEP_END = 0x1100;

    // Start steps of the measurement families.
    static constexpr int STEP_START_RESISTANCE_HV_LV = 0x2FF0;
    static constexpr int STEP_START_RESISTANCE = 0x3FF0;
    static constexpr int STEP_START_ZERO_FLUX = 0x4FF0;
    static constexpr int STEP_START_DEMAG = 0x5FF0;
    static constexpr int STEP_START_RATIO = 0x7FF0;

    // Steps of the ratio family.
    static constexpr int STEP_RATIO_INIT = 0x7000;
    static constexpr int STEP_RATIO_ENERGISE = 0x7200;
    static constexpr int STEP_RATIO_POL_ENERGISE = 0x7300;
    static constexpr int STEP_RATIO_MEASURE = 0x7400;
    static constexpr int STEP_RATIO_POL_MEASURE = 0x7500;
    static constexpr int STEP_RATIO_RAMP_DOWN = 0x7600;
    static constexpr int STEP_RATIO_SWITCH_OFF = 0x7650;
    static constexpr int STEP_RATIO_NEXT_SEQ = 0x7FF1;
    static constexpr int STEP_RATIO_NEXT_STEP = 0x7FF2;
    static constexpr int STEP_RATIO_NEXT_QUAD = 0x7FF3;

    // First steps of the hardware checks: relays and current paths (1), supply outputs and
    // measuring ranges (2), rails and supply readings (3), alternating-voltage path (4). No
    // operation of the system places them.
    static constexpr int STEP_HW_CHECK1 = 0x1001000;
    static constexpr int STEP_HW_CHECK2 = 0x1004000;
    static constexpr int STEP_HW_CHECK3 = 0x1002000;
    static constexpr int STEP_HW_CHECK4 = 0x1003000;
    // Entry steps of the direct-voltage reference calibration: one range (0..3) or all four.
    static constexpr int STEP_REF1_RANGE0 = 0x2001010;
    static constexpr int STEP_REF1_ALL = 0x20010A0;
    // Entry steps of the current-range reference calibration: one range (0..3, 0x10 apart) or
    // all four.
    static constexpr int STEP_REF2_RANGE0 = 0x2002110;
    static constexpr int STEP_REF2_ALL = 0x2002200;
    // Entry steps of the main supply's own calibration: the current points and then the
    // voltage points, or the voltage points alone.
    static constexpr int STEP_REF3_CURRENT = 0x2003000;
    static constexpr int STEP_REF3_VOLTAGE = 0x2003100;
    // Entry step of the alternating-voltage amplitude calibration of the voltage ranges.
    static constexpr int STEP_REF4 = 0x2004000;
};
