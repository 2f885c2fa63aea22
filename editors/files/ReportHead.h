#pragma once

class CSerialPrinter;

// The head of every printed report on the open printer: the logo from the program's bitmaps
// (none when it lacks the picture), the product, the time of printing, this instrument's serial
// number and the firmware version.
void PrintReportHead(CSerialPrinter& printer);
