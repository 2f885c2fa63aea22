// The start of the queue of single resistance measurements.
#include "apps/resistance/family/ResQueue.h"

#include "instrument/meas/InstrumentGlobals.h"
#include "instrument/meas/MeasStatus.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/DutData.h"
#include "testrecord/SetupData.h"

void ApplyResistanceDefinition(CResDefinition& def, int windingA, int windingB) {
    const CSetupData& setup = *theSetupData;
    def.bClock12 = windingA == 0 && windingB == 1 && theDutData->IsClock12(1) ? 1 : 0;
    def.bYnMode = setup.GetYnMode();
    CMeasSystem& system = *theMeasSystem;
    system.SetCoreOption(setup.GetResolution());
    system.SetRequestFlag(setup.GetShortUnusedWinding());
    system.SetResistanceDefinition(def);
}

QueuedStart StartQueuedResistance() {
    CMeasSystem& system = *theMeasSystem;
    theMeasStatus->SetErrorLatched(false);
    QueuedStart start;
    // An empty slot of the queue is passed over; outside standby the measurement system reports
    // the same, so the calls are counted and made only in standby.
    start.result = NEXT_SLOT_EMPTY;
    for (int call = 0; call < MEAS_QUEUE_SIZE && start.result == NEXT_SLOT_EMPTY &&
                       system.GetRunState() == RUN_STANDBY;
         ++call) {
        start.result = system.StartNextResistance(start.kind, start.phaseA, start.phaseB);
    }
    return start;
}
