/*
 * Decodes a stage's two code bytes into volts on each call, so the results follow the current
 * codes and arguments.
 */
#include "sim/src/supply/OutputStage.h"

#include <algorithm>

namespace sim {

double OutputStage::MarginVolts(int revision) const {
    // Boards from revision 5 on encode the margin with an offset of 102.
    const double volts =
        revision >= 5 ? (m_marginCode - 102.0) / 17.00676 : m_marginCode / 20.00378;
    return std::clamp(volts, 0.0, 8.0);
}

double OutputStage::Volts(bool combined, int revision) const {
    const double margin = MarginVolts(revision);
    // Uncombined, voltage plus margin stays within 50.5 V; combined, a margin of 8 V caps the
    // voltage at 85 V.
    const double cap = combined ? 101.0 - 2.0 * margin : 50.5 - margin;
    return std::min(m_voltageCode / kVoltageCodePerVolt, cap);
}

double OutputStage::LimitVolts(bool combined, int revision) const {
    return Volts(combined, revision) + MarginVolts(revision);
}

}  // namespace sim
