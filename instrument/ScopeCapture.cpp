/*
 * Records voltage and current samples into ring buffers around a trigger, then yields a voltage
 * ratio or a MAT file from them. SetTriggerLevels comes before Arm, which derives the number of
 * points still to take after the trigger from the pretrigger share. Step then stores one sample
 * per call until a point leaves the limits or ForceTrigger is called, counts the remaining points
 * and finally turns the rings into time order. A single lock guards the shared state, so sampling,
 * control and reading may come from different threads.
 */
#include "instrument/ScopeCapture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/NoValue.h"
#include "platform/base/DataRoot.h"
#include "platform/base/Files.h"
#include "platform/base/Format.h"

namespace {

constexpr std::string_view kHeaderText =
    "Quenzel Vellurithon Data File\nQM7405 TapChanger Measurement Data\n";
// The text area; 8 more blanks and the 4 bytes of version and byte-order mark bring the header to
// 128 bytes.
constexpr int kHeaderTextBytes = 116;
// 64 bytes of tags and descriptions plus 4 per point: 64 + 4 * 3250 = 13064. It has to change
// together with kPoints, or the size written in FormatMat no longer matches the data.
constexpr int kElementBytes = 13064;
// In the order of the first four trace indices. FormatMat copies exactly 8 characters of each, so
// a name of another length needs changes there too.
constexpr std::array<const char*, 4> kNames{"Voltage1", "Voltage2", "Current1", "Current2"};

// A NaN counts as 0.
float Limit01(float v) {
    return v >= 0.0f ? std::min(v, 1.0f) : 0.0f;
}

// Low byte first whatever the host's byte order, which is what the "IM" mark in the header
// announces.
void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
}

}  // namespace

// The name is only free at the moment of the call, as nothing is created here. A folder that does
// not resolve ends the search with the current name; otherwise the loop could never end.
std::wstring CScopeCapture::NextFileName(std::wstring_view folder) {
    for (int n = 0;; ++n) {
        std::wstring name = plat::Sprintf(L"%s\\Scope%i.mat", folder, n);
        const auto host = plat::TheDataRoot().Resolve(name);
        if (!host || !plat::Exists(*host)) {
            return name;
        }
    }
}

// A reference of 20 with level 0.1 in mode 1 gives the limits 18 and 22. Mode 10 sets them so wide
// that in practice ForceTrigger has to fire, and any other mode keeps the previous limits. New
// limits and source act on the next Step even during a capture, whereas a new pretrigger waits for
// the next Arm.
void CScopeCapture::SetTriggerLevels(int sourceTrace, float reference, float pretrigger, int mode,
                                     float level) {
    level = Limit01(level);
    pretrigger = Limit01(pretrigger);
    const std::lock_guard lock(m_lock);
    m_fLevel = level;
    m_nSource = std::clamp(sourceTrace, 0, kTraces - 1);
    m_nPre = static_cast<int>(pretrigger * static_cast<float>(kPoints));
    if (mode == 1) {
        m_fUpper = (1.0f + level) * reference;
        m_fLower = (1.0f - level) * reference;
    } else if (mode == 10) {
        m_fLower = -999999.875f;
        m_fUpper = 999999.875f;
    }
}

void CScopeCapture::Arm(bool voltages, bool currents, VoltageLevels levels) {
    const std::lock_guard lock(m_lock);
    for (int t = 0; t < 4; ++t) {
        m_aTraces[t].fill(0.0f);
    }
    // A pretrigger of 0.25 leaves three quarters of the points for after the trigger. With 1.0
    // nothing is left, and the first Step after the trigger ends the capture.
    m_nPost = kPoints - m_nPre;
    m_bTriggered = false;
    m_bFinished = false;
    m_nPostCounter = 0;
    m_nWrite = 0;
    m_nCaptured = 0;
    m_nFirstCaptured = 0;
    m_levels = levels;
    m_bVoltages = voltages;
    m_bCurrents = currents;
    m_bCapturing = true;
}

// Call it after Arm, which clears the flag. The next Step already counts as the first point after
// the trigger; forcing again later does not restart the count.
void CScopeCapture::ForceTrigger() {
    const std::lock_guard lock(m_lock);
    m_bTriggered = true;
}

// Stops without putting the rings in time order, and leaves the finished flag and the samples as
// they are.
void CScopeCapture::Reset() {
    const std::lock_guard lock(m_lock);
    m_bCapturing = false;
    m_bTriggered = false;
}

CScopeCapture::StepEvent CScopeCapture::Step(float voltage1, float voltage2, float current1,
                                             float current2) {
    const std::lock_guard lock(m_lock);
    if (!m_bCapturing) {
        return StepEvent::None;
    }
    const int pos = m_nWrite;
    if (m_bVoltages) {
        m_aTraces[Voltage1][pos] = voltage1;
        m_aTraces[Voltage2][pos] = voltage2;
    }
    if (m_bCurrents) {
        m_aTraces[Current1][pos] = current1;
        m_aTraces[Current2][pos] = current2;
        m_aTraces[CurrentSum][pos] = current1 + current2;
    }
    // After the advance m_nWrite is the next slot to overwrite, so in a full ring it holds the
    // oldest sample.
    m_nWrite = pos == kPoints - 1 ? 0 : pos + 1;
    m_nCaptured = std::min(m_nCaptured + 1, kPoints);
    if (m_bTriggered) {
        // The triggering point itself is not counted, since its Step returned before the counter
        // was touched.
        if (++m_nPostCounter < m_nPost) {
            return StepEvent::None;
        }
        m_bCapturing = false;
        m_bTriggered = false;
        m_bFinished = true;
        for (auto& trace : m_aTraces) {
            // Brings the oldest sample to the front and the newest to the last index. If the ring
            // never filled, the unwritten slots come first: after 1000 samples, the last 1000
            // indices hold them.
            std::rotate(trace.begin(), trace.begin() + m_nWrite, trace.end());
        }
        m_nFirstCaptured = kPoints - m_nCaptured;
        return StepEvent::Finished;
    }
    const float point = m_aTraces[m_nSource][pos];
    // A NaN fails both comparisons and so does not trigger.
    if (point < m_fLower || point > m_fUpper) {
        m_bTriggered = true;
        return StepEvent::Triggered;
    }
    return StepEvent::None;
}

float CScopeCapture::ComputeRatio() {
    const std::lock_guard lock(m_lock);
    double sum0 = 0.0;
    double sum1 = 0.0;
    // Before the capture ends the first index is 0 and the range covers the slots written so far;
    // their order does not matter to a sum.
    for (int i = m_nFirstCaptured; i < m_nFirstCaptured + m_nCaptured; ++i) {
        sum0 += m_aTraces[Voltage1][i] - m_levels.voltage1;
        sum1 += m_aTraces[Voltage2][i] - m_levels.voltage2;
    }
    m_sums = {static_cast<float>(sum0), static_cast<float>(sum1)};
    const float ratio = m_sums.voltage1 / m_sums.voltage2;
    // A zero divisor, as with no samples, or an overflowing quotient gives NO_VALUE_FLOAT instead
    // of an infinity or NaN.
    m_fRatio = m_sums.voltage2 != 0.0f && std::isfinite(ratio) ? ratio : NO_VALUE_FLOAT;
    return m_fRatio;
}

// Null entries are left out of the file. It takes no lock, so the traces passed must not change
// meanwhile.
std::string CScopeCapture::FormatMat(const std::array<const TraceData*, 4>& traces) {
    std::string out(kHeaderText);
    out.resize(kHeaderTextBytes + 8, ' ');
    out.push_back('\x00');
    out.push_back('\x01');
    out.push_back('I');
    out.push_back('M');
    for (size_t t = 0; t < traces.size(); ++t) {
        if (traces[t] == nullptr) {
            continue;
        }
        PutU32(out, 14);
        // The size excludes the element's own 8-byte tag.
        PutU32(out, kElementBytes - 8);
        PutU32(out, 6);
        PutU32(out, 8);
        PutU32(out, 0x00000407);
        PutU32(out, 0);
        PutU32(out, 5);
        PutU32(out, 8);
        PutU32(out, 1);
        PutU32(out, kPoints);
        PutU32(out, 1);
        PutU32(out, 8);
        out.append(kNames[t], 8);
        PutU32(out, 7);
        PutU32(out, kPoints * 4);
        for (const float value : *traces[t]) {
            uint32_t bits = 0;
            std::memcpy(&bits, &value, sizeof bits);
            PutU32(out, bits);
        }
    }
    return out;
}

bool CScopeCapture::WriteMat(const std::string& hostPath, const std::array<bool, 4>& select,
                             std::string& error) const {
    std::array<TraceData, 4> copies{};
    std::array<const TraceData*, 4> selected{};
    {
        // The lock is held for copying only, so that Step does not wait for the disk.
        const std::lock_guard lock(m_lock);
        for (int t = 0; t < 4; ++t) {
            if (select[t]) {
                copies[t] = m_aTraces[t];
                selected[t] = &copies[t];
            }
        }
    }
    // An existing file is refused, which also covers a name taken since NextFileName offered it.
    auto writer = plat::AtomicFileWriter::Create(hostPath, plat::Overwrite::No);
    if (!writer) {
        error = writer.error().message;
        return false;
    }
    if (auto status = writer->Write(FormatMat(selected)); !status) {
        error = status.error().message;
        return false;
    }
    if (auto status = writer->Commit(); !status) {
        error = status.error().message;
        return false;
    }
    return true;
}

// Returns a copy, in ring order until the capture has finished; an index out of range throws
// std::out_of_range.
CScopeCapture::TraceData CScopeCapture::GetTrace(int trace) const {
    const std::lock_guard lock(m_lock);
    return m_aTraces.at(trace);
}

bool CScopeCapture::IsCapturing() const {
    const std::lock_guard lock(m_lock);
    return m_bCapturing;
}

bool CScopeCapture::IsTriggered() const {
    const std::lock_guard lock(m_lock);
    return m_bTriggered;
}

// The flag otherwise stays set until the next Arm.
void CScopeCapture::ClearFinished() {
    const std::lock_guard lock(m_lock);
    m_bFinished = false;
}

bool CScopeCapture::IsFinished() const {
    const std::lock_guard lock(m_lock);
    return m_bFinished;
}

int CScopeCapture::GetSourceTrace() const {
    const std::lock_guard lock(m_lock);
    return m_nSource;
}

int CScopeCapture::GetPretrigger() const {
    const std::lock_guard lock(m_lock);
    return m_nPre;
}

float CScopeCapture::GetLevel() const {
    const std::lock_guard lock(m_lock);
    return m_fLevel;
}

float CScopeCapture::GetLower() const {
    const std::lock_guard lock(m_lock);
    return m_fLower;
}

float CScopeCapture::GetUpper() const {
    const std::lock_guard lock(m_lock);
    return m_fUpper;
}

float CScopeCapture::GetRatio() const {
    const std::lock_guard lock(m_lock);
    return m_fRatio;
}

CScopeCapture::StepSums CScopeCapture::GetStepSums() const {
    const std::lock_guard lock(m_lock);
    return m_sums;
}

CScopeCapture::VoltageLevels CScopeCapture::GetArmedLevels() const {
    const std::lock_guard lock(m_lock);
    return m_levels;
}

// Keeps its final count after the capture ends, until Arm zeroes it.
int CScopeCapture::GetPointsAfterTrigger() const {
    const std::lock_guard lock(m_lock);
    return m_nPostCounter;
}
