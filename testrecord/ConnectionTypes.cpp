#include "testrecord/ConnectionTypes.h"

constinit const std::array<CConnectionType, CONNECTION_TYPE_COUNT> g_aConnectionTypes{{
    {0, {L"No", L"None", L"None"}},
    {1, {L"D", L"D", L"D"}},
    {2, {L"Y", L"Y", L"Y"}},
    {3, {L"Yn", L"Yn", L"Yn"}},
    {4, {L"Z", L"Z", L"Z"}},
    {5, {L"Zn", L"Zn", L"Zn"}},
    {6, {L"Sg", L"Single", L"Single"}},
    {7, {L"CT", L"CT PT", L"CT PT"}},
    {8, {L"3 Phase Arbitrary", L"3 Phase Arbitrary", L"3 Phase Arbitrary"}},
}};

std::wstring FindConnectionName(int code, int form) {
    if (form < 0 || form > 2) {
        return {};
    }
    for (const CConnectionType& type : g_aConnectionTypes) {
        if (type.Code == code) {
            return type.Name[static_cast<size_t>(form)];
        }
    }
    return {};
}
