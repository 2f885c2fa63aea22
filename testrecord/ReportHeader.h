#pragma once

#include <string_view>

#include "foundation/SerialPrinter.h"

// The logo the report head prints: bitmap 2278 of the resources, 192 x 43 pixels.
inline constexpr int REPORT_LOGO_BITMAP_ID = 2278;

// Prints the head of every report on the open printer: the logo, the product name, the date and
// time of printing, the instrument's serial number and the firmware version. The caller hands
// in the logo from the resources and the serial number from the measurement system, which lie
// above this layer.
void PrintReportHeader(CSerialPrinter& printer, const CPrinterImage& logo,
                       std::wstring_view serialNumber);
