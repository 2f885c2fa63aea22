#pragma once

#include "instrument/HwStatusSnapshot.h"

// The service window's hardware monitor as the measurement system feeds it once a second.
// User-interface thread.
class IStatusView {
public:
    virtual ~IStatusView() = default;

    // Snapshots are taken only while the monitor can be seen.
    [[nodiscard]] virtual bool IsVisible() const = 0;
    virtual void UpdateRatioDebug(const CHwStatusSnapshot& snapshot) = 0;
};
