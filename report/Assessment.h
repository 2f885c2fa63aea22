#pragma once

#include <string>
#include <vector>

#include "report/Limits.h"
#include "report/ReportDocument.h"

// The verdicts of the rules on the values of a test: numbers in, verdicts out.
//
// A value passes while its deviation is within the limit, at the limit included. The comparison
// allows kLimitSlackPercent beyond the limit, far below any value's resolution on the screen, so
// that a value exactly at the limit as the instrument stores it in single precision (a ratio of
// 10.05 against 10 at 0.5 %) is not failed by its last bit.
//
// A value without a value (not finite, or the no-value marker of the result stores) is not
// assessed, nor is a value against a declared or earlier value that is missing; the reason is a
// text of the language table.

namespace report {

inline constexpr double kLimitSlackPercent = 1e-4;

// Pass or Fail with the deviation in per cent of the declared value (of the mean, of the earlier
// value), or NotAssessed with the reason.
struct Assessment {
    Verdict verdict = Verdict::None;
    std::wstring reason;
    double deviationPercent = 0;
};

// Against the declared ratio; a declared ratio of 0 or less is none.
[[nodiscard]] Assessment AssessRatio(double measured, double declared, const Limits& limits);
// Against the declared impedance in per cent, with the limit for a declared 10 % or more, or the
// one below; a declared impedance of 0 or less is none.
[[nodiscard]] Assessment AssessImpedance(double measuredPercent, double declaredPercent,
                                         const Limits& limits);
// Clock numbers 0..12, 12 being 0; a declared clock outside them is none. The deviation stays 0.
[[nodiscard]] Assessment AssessVectorGroup(int measuredClock, int declaredClock);
// The phases of one winding, each against their mean; the deviation is the largest. The phases
// without a value are left out; fewer than two with one, or a mean of 0 or less, are not
// assessed.
[[nodiscard]] Assessment AssessPhaseBalance(const std::vector<double>& phases,
                                            const Limits& limits);
// A value against the same value of an earlier test, with the limit of rule `id`; the deviation
// is in per cent of the earlier value, and Fail flags it past the limit. An earlier value of 0
// or less is none. Resistances are compared at one temperature: see ResistanceAt.
[[nodiscard]] Assessment CompareToReference(RuleId id, double value, double reference,
                                            const Limits& limits);

// A resistance as a test stored it: its value and the winding's mean temperature then.
struct ResistanceReading {
    double ohms = 0;
    double tempC = 0;
};

// A resistance against the same resistance of an earlier test, both brought to `toC` with the
// wire's `constant` first (ResistanceAt). Without the temperature of either, or with one at or
// below the wire's zero, it is not assessed: resistances at unknown temperatures tell nothing of
// a change of the winding.
[[nodiscard]] Assessment CompareResistances(ResistanceReading now, ResistanceReading earlier,
                                            double toC, double constant, const Limits& limits);

// A resistance measured at `fromC` brought to `toC` with the temperature constant of the
// winding's wire (CDutData::GetWireTempConstant); NaN, which is no value, where a temperature
// lies at or below -constant or an input has no value.
[[nodiscard]] double ResistanceAt(double ohms, double fromC, double toC, double constant);

}  // namespace report
