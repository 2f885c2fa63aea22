// The measurement status and system as the fuzzed stores link them: a store that is not live
// has neither, so none of these is ever reached, and reaching one is a finding.
#include <cstdlib>

#include "instrument/MeasStatus.h"
#include "instrument/MeasSystem.h"

void CMeasStatus::SetDataPresent(int, bool) {
    std::abort();
}

void CMeasSystem::CopyLiveValuesTc() {
    std::abort();
}

void CMeasSystem::CopyTcScopeTraces() {
    std::abort();
}

void CMeasSystem::EvaluateVgdResults() {
    std::abort();
}

void CMeasSystem::CollectTemperatures() {
    std::abort();
}

void CMeasSystem::CopyAllTemperatures(ProbeValues&) const {
    std::abort();
}
