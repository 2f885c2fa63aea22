#pragma once

#include "testrecord/SetupData.h"

// The sensor list of the settings' temperature page as the temperature probe dialog works on it:
// one row per sensor in the page's order (the instrument's six inputs, then eight per external
// box), each the entry the operator has made so far. The page implements it; tests give a table.
// User-interface thread.
class ISensorRows {
public:
    virtual ~ISensorRows() = default;

    [[nodiscard]] virtual SensorEntry GetSensorRow(int row) const = 0;
    // A row the list no longer holds (its box was unplugged meanwhile) is passed over.
    virtual void UpdateSensorRow(int row, const SensorEntry& entry) = 0;
};
