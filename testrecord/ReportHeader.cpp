/*
 * Sends the report head to the printer strictly in order, since each mode or size switch affects
 * what is printed after it. The double size is therefore switched off again before the date line.
 */
#include "testrecord/ReportHeader.h"

#include <string>

#include "foundation/DateTimeText.h"
#include "foundation/FoundationGlobals.h"

void PrintReportHeader(CSerialPrinter& printer, const CPrinterImage& logo,
                       std::wstring_view serialNumber) {
    printer.SetPrintMode(0, 0, PrinterSwitch::Off, PrinterSwitch::Off);
    printer.PrintBitmap(logo);
    printer.SetDoubleHeight(PrinterSwitch::On);
    printer.SetDoubleWidth(PrinterSwitch::On);
    printer.PrintLine(L"   QM7405");
    printer.SetDoubleHeight(PrinterSwitch::Off);
    printer.SetDoubleWidth(PrinterSwitch::Off);
    printer.FeedDots(16);
    printer.SetPrintMode(0, 0, PrinterSwitch::Off, PrinterSwitch::Off);
    printer.SetDoubleStrike(PrinterSwitch::Off);
    printer.SetUnderline(PrinterSwitch::Off);
    printer.PrintLine(FormatDateTime(CurrentTimeValue()));
    printer.FeedDots(16);
    // This mode is not reset at the end, so it is still set when the function returns; a caller
    // that needs another one sets it before its own lines.
    printer.SetPrintMode(2, 0, PrinterSwitch::Off, PrinterSwitch::Off);
    // The view is copied into a string because a wide literal and a string view cannot be joined
    // with +.
    printer.PrintLine(L"Serial Number: " + std::wstring(serialNumber));
    printer.PrintLine(L"Firmware Version: " + g_strFirmwareVersion);
    printer.FeedDots(16);
}
