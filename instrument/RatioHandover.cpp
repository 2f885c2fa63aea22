/*
 * Copies whole result sets in and out under one mutex; the generation counter tells a reader
 * whether its copy is outdated.
 */
#include "instrument/RatioHandover.h"

void CRatioHandover::Publish(const RatioResults& results) {
    const std::lock_guard<std::mutex> lock(m_lock);
    m_published = results;
    ++m_nGeneration;
}

bool CRatioHandover::TakeNewer(RatioResults& out, uint32_t& generation) const {
    const std::lock_guard<std::mutex> lock(m_lock);
    if (m_nGeneration == generation) {
        return false;
    }
    out = m_published;
    generation = m_nGeneration;
    return true;
}
