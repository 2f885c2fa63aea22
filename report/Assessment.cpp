/*
 * Turns measured values into verdicts by comparing them with a declared value, an earlier value or
 * the mean of their own phases. Ratio, impedance and reference checks run through Deviation, which
 * turns away unusable numbers before Judge holds the percentage against the limit the caller's
 * Limits supply. Vector groups compare clock positions instead, and resistances are first brought
 * to one common temperature. An input that cannot be judged yields NotAssessed with a reason text,
 * not a failure.
 */
#include "report/Assessment.h"

#include <cmath>
#include <limits>

#include "foundation/LangText.h"
#include "foundation/NoValue.h"
#include "testrecord/TempCorrection.h"

namespace report {

namespace {

constexpr unsigned kTextNoDeclaredRatio = 4110;
constexpr unsigned kTextNoDeclaredImpedance = 4111;
constexpr unsigned kTextNoDeclaredVectorGroup = 4112;
constexpr unsigned kTextTooFewPhases = 4113;
constexpr unsigned kTextNotMeasured = 4114;
constexpr unsigned kTextNoEarlierValue = 4115;
constexpr unsigned kTextNoTemperature = 4116;

// Clock 12 is the definition's 0 seen the other way round.
constexpr int kLargestClock = 12;
constexpr int kClockHours = 12;

// The result stores mark a missing number with a float that is finite, so it is tested apart.
bool HasValue(double v) {
    // The range test must come before the cast, since converting a double beyond float's range is
    // undefined.
    return std::isfinite(v) && std::fabs(v) <= std::numeric_limits<float>::max() &&
           IsDefinedFloat(static_cast<float>(v));
}

bool IsClock(int clock) {
    return clock >= 0 && clock <= kLargestClock;
}

Assessment NotAssessed(unsigned reasonTextId) {
    return {Verdict::NotAssessed, LoadLangString(reasonTextId), 0};
}

Assessment Judge(double deviationPercent, double limitPercent) {
    // The limit itself still passes, and the slack widens it a little on both sides. The result
    // keeps the deviation's sign.
    const bool within = std::fabs(deviationPercent) <= limitPercent + kLimitSlackPercent;
    return {within ? Verdict::Pass : Verdict::Fail, {}, deviationPercent};
}

// `value` against a declared or earlier `base` above 0.
Assessment Deviation(double value, double base, double limitPercent, unsigned noBaseTextId) {
    // The base is tested first, so when both numbers are missing the reason names the base. A
    // value of 10.2 against a base of 10 deviates by +2 percent.
    if (!HasValue(base) || !(base > 0.0)) {
        return NotAssessed(noBaseTextId);
    }
    if (!HasValue(value)) {
        return NotAssessed(kTextNotMeasured);
    }
    return Judge((value - base) / base * 100.0, limitPercent);
}

}  // namespace

Assessment AssessRatio(double measured, double declared, const Limits& limits) {
    return Deviation(measured, declared, limits.Get(RuleId::Ratio), kTextNoDeclaredRatio);
}

Assessment AssessImpedance(double measuredPercent, double declaredPercent, const Limits& limits) {
    // The declared value picks the rule, not the measured one; exactly 10.0 falls under
    // ImpedanceFrom10.
    const RuleId rule =
        declaredPercent >= 10.0 ? RuleId::ImpedanceFrom10 : RuleId::ImpedanceBelow10;
    return Deviation(measuredPercent, declaredPercent, limits.Get(rule), kTextNoDeclaredImpedance);
}

Assessment AssessVectorGroup(int measuredClock, int declaredClock) {
    if (!IsClock(declaredClock)) {
        return NotAssessed(kTextNoDeclaredVectorGroup);
    }
    if (!IsClock(measuredClock)) {
        return NotAssessed(kTextNotMeasured);
    }
    // The remainder makes 12 and 0 equal, while 11 against 0 fails.
    const bool same = measuredClock % kClockHours == declaredClock % kClockHours;
    return {same ? Verdict::Pass : Verdict::Fail, {}, 0};
}

Assessment AssessPhaseBalance(const std::vector<double>& phases, const Limits& limits) {
    std::vector<double> measured;
    for (const double phase : phases) {
        if (HasValue(phase)) {
            measured.push_back(phase);
        }
    }
    // A single phase would be its own mean and pass with a deviation of 0.
    if (measured.size() < 2) {
        return NotAssessed(kTextTooFewPhases);
    }
    double sum = 0;
    for (const double phase : measured) {
        sum += phase;
    }
    const double mean = sum / static_cast<double>(measured.size());
    if (!(mean > 0.0)) {
        return NotAssessed(kTextNotMeasured);
    }
    // Phases of 100, 100 and 103 have a mean of 101, so the third decides with about +1.98
    // percent. On a tie in size the earlier phase's sign stays.
    double largest = 0;
    for (const double phase : measured) {
        const double deviation = (phase - mean) / mean * 100.0;
        if (std::fabs(deviation) > std::fabs(largest)) {
            largest = deviation;
        }
    }
    return Judge(largest, limits.Get(RuleId::ResistanceBalance));
}

Assessment CompareToReference(RuleId id, double value, double reference, const Limits& limits) {
    return Deviation(value, reference, limits.Get(id), kTextNoEarlierValue);
}

Assessment CompareResistances(ResistanceReading now, ResistanceReading earlier, double toC,
                              double constant, const Limits& limits) {
    if (!HasValue(now.ohms)) {
        return NotAssessed(kTextNotMeasured);
    }
    if (!HasValue(earlier.ohms) || !(earlier.ohms > 0.0)) {
        return NotAssessed(kTextNoEarlierValue);
    }
    const double atNow = ResistanceAt(now.ohms, now.tempC, toC, constant);
    const double atEarlier = ResistanceAt(earlier.ohms, earlier.tempC, toC, constant);
    // Both resistances were checked above, so the NaN that ResistanceAt gives for an unusable
    // temperature or constant is reported as a missing temperature.
    if (!HasValue(atNow) || !HasValue(atEarlier)) {
        return NotAssessed(kTextNoTemperature);
    }
    return CompareToReference(RuleId::ResistanceToReference, atNow, atEarlier, limits);
}

double ResistanceAt(double ohms, double fromC, double toC, double constant) {
    // Each temperature plus the constant must be above 0: with a constant of 235, -235 degrees is
    // refused. Callers must test the result for NaN.
    if (!HasValue(ohms) || !HasValue(fromC) || !HasValue(toC) || !HasValue(constant) ||
        !(fromC + constant > 0.0) || !(toC + constant > 0.0)) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    return ResistanceAtTemperature(ohms, fromC, toC, constant);
}

}  // namespace report
