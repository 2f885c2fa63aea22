/*
 * Names the numbers by which the code of one settings page addresses its controls. The constants
 * are inline constexpr, so several source files can include them and share one definition.
 */
#pragma once

// The control ids of the settings' Measurement page (dialog 21200).
namespace setup_p1_ids {

inline constexpr int kDialog = 21200;
inline constexpr int kCurrentFrame = 21201;
// The numbers have gaps, here from 21201 to 21209, so an id must not be worked out by counting on
// from its neighbour. Each has to equal the number its control has in the dialog.
inline constexpr int kAutomated = 21209;
inline constexpr int kClassic = 21210;
inline constexpr int kWithNeutral = 21211;
inline constexpr int kWithoutNeutral = 21212;
inline constexpr int kOneResistor = 21213;
inline constexpr int kTwoResistors = 21214;
inline constexpr int kCyclesLabel = 21223;
inline constexpr int kCycles = 21224;
inline constexpr int kRelFluxLabel = 21225;
inline constexpr int kRelFlux = 21226;
inline constexpr int kAbsFluxLabel = 21227;
inline constexpr int kAbsFlux = 21228;
// Stands apart from kOneResistor and kTwoResistors, which are 21213 and 21214. A loop counting on
// from those two would reach 21215 and miss this one, so the three have to be listed by name.
inline constexpr int kThreeResistors = 21229;
inline constexpr int kSeparateSupply = 21230;
inline constexpr int kDeviationFrame = 21234;
inline constexpr int kVoltageLabel = 21235;
inline constexpr int kVoltage = 21236;
inline constexpr int kDeviationLabel = 21237;
inline constexpr int kDeviation = 21238;
inline constexpr int kPhaseToPhase = 21244;
inline constexpr int kPhaseAngleFrame = 21246;
inline constexpr int kPhaseAngleLabel = 21247;
inline constexpr int kPhaseAngle = 21248;
inline constexpr int kFrequencyLabel = 21254;
inline constexpr int kManualRecording = 21255;
inline constexpr int kHighAccuracy = 21256;
inline constexpr int kImbalanceFrame = 21258;
inline constexpr int kImbalanceLabel = 21259;
inline constexpr int kImbalance = 21260;
inline constexpr int kFreq5060 = 21261;
inline constexpr int kFreq167 = 21262;
inline constexpr int kDeltaConfig = 21264;
inline constexpr int kClassicTr = 21265;
inline constexpr int kCompensated = 21266;
inline constexpr int kGrounded = 21267;
inline constexpr int kShortByUser = 21268;
inline constexpr int kShortByDevice = 21269;
inline constexpr int kSciFrequency = 21278;
inline constexpr int kSciCurrent = 21279;
inline constexpr int kSciCurrentLabel = 21280;
inline constexpr int kPictureByUser = 21281;
inline constexpr int kPictureByDevice = 21282;

}  // namespace setup_p1_ids
