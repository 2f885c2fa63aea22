/*
 * Works in two stages so that a refusal leaves everything untouched. The first loop computes and
 * checks the corrections of all taps in a local array, returning a reason at the first bad one.
 * Only then are they spread over the range tables, added to the corrections, and the used records
 * overwritten.
 */
#include "shell/service/RatioCalibration.h"

#include <array>
#include <cmath>
#include <cstddef>

#include "foundation/ConfigIni.h"
#include "foundation/NoValue.h"
#include "instrument/RatioCorrections.h"
#include "platform/base/Format.h"
#include "testrecord/DutData.h"
#include "testrecord/MeasDataTR.h"

namespace {

// The primary voltage the corrections are stated at.
constexpr float kPrimaryVolts = 90.0f;
constexpr int kPrimaryWinding = 0;
constexpr int kTappedWinding = 1;
constexpr int kPair = 0;
constexpr int kNoTap = -1;
constexpr int kPhase = 0;

// Which taps feed a range's points: point 0 the first tap, points 1..lastPoint tap p + offset,
// the points after it the last tap.
struct RangeTaps {
    size_t range;
    int firstTap;
    int offset;
    int lastPoint;
    int lastTap;
};
// Range 0 takes taps 0 to 17, range 2 taps 18 to 29 and range 3 taps 30 to 36, so together they
// use each of the 37 taps. In range 2, point 5 reads tap 5 + 17 = 22, and points past 12 repeat
// tap 29.
constexpr std::array<RangeTaps, 3> kRanges = {
    RangeTaps{0, 0, -1, 18, 17}, RangeTaps{2, 18, 17, 12, 29}, RangeTaps{3, 30, 29, 7, 36}};

int TapOfPoint(const RangeTaps& r, int point) {
    return point == 0 ? r.firstTap : point <= r.lastPoint ? point + r.offset : r.lastTap;
}

bool IsUsable(float v) {
    return IsDefinedFloat(v) && std::isfinite(v);
}

bool IsDivisor(float v) {
    return IsUsable(v) && v != 0.0f;
}

struct TapCorrection {
    int slot = -1;
    float amplitude = 0.0f;
    float phase = 0.0f;
    float nominalRatio = 0.0f;
};

}  // namespace

std::optional<std::wstring> CalibrateTurnsRatio(const CDutData& dut, CMeasDataTR& results,
                                                CRatioCorrections& corrections) {
    const float un = dut.GetNominalVoltage(kPrimaryWinding);
    if (!IsDivisor(un)) {
        return plat::Sprintf(L"Nominal voltage %g", static_cast<double>(un));
    }
    std::array<TapCorrection, kCalibrationTaps> taps{};
    for (int t = 0; t < kCalibrationTaps; ++t) {
        const int slot = results.FindRecord(kPair, kNoTap, t, kPhase, false);
        if (slot < 0) {
            return plat::Sprintf(L"Tap %d: no result", t + 1);
        }
        const CTRRecord& record = results.GetRecord(slot);
        const float ut = dut.GetTap(kTappedWinding, t).m_fVoltage;
        const float r = record.RatioRaw;
        const float phi = record.PhaseAngle;
        TapCorrection& c = taps.at(static_cast<size_t>(t));
        // With un = 100, ut = 50 and r = 2.5 the amplitude is 45 - 36 = 9 V and the nominal ratio
        // 2; with r = 2 it would be 45 - 45 = 0.
        c = {slot, kPrimaryVolts * ut / un - kPrimaryVolts / r, phi, un / ut};
        // The results are checked as well as the inputs, because a tiny but nonzero divisor can
        // still overflow a float.
        if (!IsDivisor(ut) || !IsDivisor(r) || !IsUsable(phi) || !std::isfinite(c.amplitude) ||
            !std::isfinite(c.nominalRatio)) {
            return plat::Sprintf(L"Tap %d: voltage %g, ratio %g, phase %g", t + 1,
                                 static_cast<double>(ut), static_cast<double>(r),
                                 static_cast<double>(phi));
        }
    }

    // Zeroed, since range 1 has no entry in kRanges and must add nothing.
    CRatioTable amp{};
    CRatioTable phase{};
    for (const RangeTaps& range : kRanges) {
        for (int p = 0; p < CONFIG_RATIO_POINTS; ++p) {
            const TapCorrection& c = taps.at(static_cast<size_t>(TapOfPoint(range, p)));
            amp.at(range.range).at(static_cast<size_t>(p)) = c.amplitude;
            phase.at(range.range).at(static_cast<size_t>(p)) = c.phase;
        }
    }
    // First change to anything outside this function; no refusal may follow it.
    corrections.Add(amp, phase);
    for (const TapCorrection& c : taps) {
        CTRRecord& record = results.GetRecord(c.slot);
        record.PhaseAngle = 0.0f;
        record.RatioRaw = c.nominalRatio;
    }
    return std::nullopt;
}
