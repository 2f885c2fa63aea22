#include "testrecord/SettingText.h"

#include <cstdint>

#include "foundation/NoValue.h"
#include "foundation/NumberText.h"

namespace {

// A row without a unit (the counts); whole numbers carry no unit prefix.
constexpr uint16_t kSettingNoUnit = 0;
constexpr int kSettingWholePrefix = prefixmode::kNone;

}  // namespace

std::wstring SettingText(SettingId id, double stored) {
    const CSettingRow& row = SettingRowOf(id);
    // No value stays no value, unscaled, so that it shows as such.
    return ShownSettingText(
        row, IsDefinedFloat(static_cast<float>(stored)) ? stored * row.screenPerStored : stored);
}

std::wstring ShownSettingText(const CSettingRow& row, double shown) {
    if (row.shown == SettingShown::Integer) {
        const int v = static_cast<int>(shown);
        return row.unitId != kSettingNoUnit ? ValueUnitIntText(v, kSettingWholePrefix, row.unitId)
                                            : IntToText(v);
    }
    return ValueUnitFloatText(static_cast<float>(shown), row.format, row.prefixMode, row.unitId);
}

double ParseShownSetting(const CSettingRow& row, std::wstring_view text) {
    if (row.shown == SettingShown::Integer) {
        return row.unitId != kSettingNoUnit ? TextToIntWithPrefix(text, row.unitId)
                                            : TextToInt(text);
    }
    return TextToFloatWithPrefix(text, row.unitId);
}
