#pragma once

#include <cstdint>
#include <mutex>

#include "instrument/RatioMeas.h"

// How the raw results of a ratio run pass from the hardware thread to the user-interface thread.
// The ratio family measures into a working copy of its own and publishes it whole each time a
// step is complete, so a published copy holds the completed steps and nothing of the step being
// measured. A reader takes the copy under the lock and never sees a step the hardware thread is
// still writing. Each publication counts up a generation, and a reader takes only a publication
// newer than the one it holds, so that what it did with its copy stays until there is news.
class CRatioHandover {
public:
    // Any thread; while a run goes on, the hardware thread alone.
    void Publish(const RatioResults& results);
    // Any thread: the latest publication into `out` when it is newer than `generation`, which
    // then becomes its generation; true when it took one. Without a newer one nothing changes.
    bool TakeNewer(RatioResults& out, uint32_t& generation) const;

private:
    mutable std::mutex m_lock;
    RatioResults m_published{};
    uint32_t m_nGeneration = 0;
};
