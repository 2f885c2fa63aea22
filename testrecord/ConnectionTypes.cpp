/*
 * Keeps the fixed table of connection names and looks names up in it by code. The vector group
 * letters come from the same table: they are the long names, with the case set by the side.
 */
#include "testrecord/ConnectionTypes.h"

#include <cwctype>

constinit const std::array<CConnectionType, CONNECTION_TYPE_COUNT> g_aConnectionTypes{{
    {CONNECTION_NONE, {L"No", L"None", L"None"}},
    {CONNECTION_D, {L"D", L"D", L"D"}},
    {CONNECTION_Y, {L"Y", L"Y", L"Y"}},
    {CONNECTION_YN, {L"Yn", L"Yn", L"Yn"}},
    {CONNECTION_Z, {L"Z", L"Z", L"Z"}},
    {CONNECTION_ZN, {L"Zn", L"Zn", L"Zn"}},
    {CONNECTION_SINGLE, {L"Sg", L"Single", L"Single"}},
    {CONNECTION_CT_PT, {L"CT", L"CT PT", L"CT PT"}},
    {CONNECTION_ARBITRARY, {L"3 Phase Arbitrary", L"3 Phase Arbitrary", L"3 Phase Arbitrary"}},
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

std::wstring VectorGroupLetters(int code, VectorGroupSide side) {
    std::wstring letters = FindConnectionName(code, 1);
    // A code outside D to ZN keeps its case, so CONNECTION_SINGLE stays "Single"; an unknown code
    // leaves here as an empty text.
    if (code < CONNECTION_D || code > CONNECTION_ZN) {
        return letters;
    }
    for (wchar_t& c : letters) {
        // The name "Yn" becomes "YN" or "yn".
        c = static_cast<wchar_t>(side == VectorGroupSide::HighVoltage ? std::towupper(c)
                                                                      : std::towlower(c));
    }
    return letters;
}
