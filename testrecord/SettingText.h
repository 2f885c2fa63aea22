#pragma once

#include <string>
#include <string_view>

#include "testrecord/SettingTable.h"

// A setting's value as the screens write and read it, in the unit, number format and prefix mode
// of its row of the settings table: the counting settings as whole numbers, the others in what
// the operator reads (percent for a stored fraction, minutes for stored seconds).

// The text of a stored value.
[[nodiscard]] std::wstring SettingText(SettingId id, double stored);
// The text of a value that is already in what the operator reads.
[[nodiscard]] std::wstring ShownSettingText(const CSettingRow& row, double shown);
// What a text reads as, in what the operator reads. Floats keep single precision, the
// precision in which the settings hold them.
[[nodiscard]] double ParseShownSetting(const CSettingRow& row, std::wstring_view text);
