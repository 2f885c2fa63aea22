/*
 * Turns the logo bitmap into a pixel buffer, fetches the instrument's serial number and passes
 * both to PrintReportHeader for the given printer.
 */
#include "editors/files/ReportHead.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/SerialPrinter.h"
#include "instrument/meas/InstrumentGlobals.h"
#include "instrument/meas/MeasSystem.h"
#include "platform/ui/base/Colorref.h"
#include "platform/ui/gfx/BitmapStore.h"
#include "testrecord/ReportHeader.h"

namespace {

// The logo's pixels as the printer takes them; none when the program lacks the bitmap.
std::vector<uint32_t> LogoPixels(const ui::Bitmap* bitmap) {
    std::vector<uint32_t> argb;
    if (bitmap == nullptr) {
        return argb;
    }
    argb.reserve(static_cast<size_t>(bitmap->Width()) * static_cast<size_t>(bitmap->Height()));
    for (int y = 0; y < bitmap->Height(); ++y) {
        for (int x = 0; x < bitmap->Width(); ++x) {
            const ui::Colorref c = bitmap->Pixel(x, y);
            // Packed as opaque ARGB, row by row, so pixel (x, y) has the index y * width + x. Red
            // 0x12, green 0x34 and blue 0x56 give 0xFF123456.
            argb.push_back(0xFF000000u | (uint32_t{ui::RedOf(c)} << 16) |
                           (uint32_t{ui::GreenOf(c)} << 8) | ui::BlueOf(c));
        }
    }
    return argb;
}

}  // namespace

void PrintReportHead(CSerialPrinter& printer) {
    const std::shared_ptr<const ui::Bitmap> bitmap =
        ui::BitmapStore::Shared().Get(REPORT_LOGO_BITMAP_ID);
    const std::vector<uint32_t> argb = LogoPixels(bitmap.get());
    // Without a bitmap the size is 0 by 0, which agrees with the empty pixel buffer.
    const CPrinterImage logo{bitmap ? bitmap->Width() : 0, bitmap ? bitmap->Height() : 0, argb};
    std::wstring serialNumber;
    theMeasSystem->GetSerialNumberText(serialNumber);
    PrintReportHeader(printer, logo, serialNumber);
}
