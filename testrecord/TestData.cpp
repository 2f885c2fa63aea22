/*
 * Builds and exchanges a held test's parts by pointer; references taken from its getters before a
 * successful Load dangle afterwards.
 */
#include "testrecord/TestData.h"

#include <utility>

CTestData::CTestData() : m_pParts(std::make_unique<CParts>()) {}

bool CTestData::Load(const std::function<bool(CTestData&)>& read) {
    CTestData fresh;
    if (!read(fresh)) {
        return false;
    }
    std::swap(m_tCreated, fresh.m_tCreated);
    std::swap(m_tSaved, fresh.m_tSaved);
    std::swap(m_pParts, fresh.m_pParts);
    return true;
}
