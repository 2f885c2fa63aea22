// The printed report of the test in hand on the serial printer.
#include "editors/EditorTexts.h"
#include "editors/files/FileMgr.h"
#include "editors/files/OutputSltnDlg.h"
#include "editors/files/ReportHead.h"
#include "foundation/SerialPrinter.h"
#include "foundation/ui/MsgDlg.h"
#include "instrument/meas/InstrumentGlobals.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/StoreTable.h"

namespace {

constexpr int kEndFeeds = 3;

}  // namespace

bool CFileMgr::PrintReport() {
    const BusyScope busy(*this);
    // Before the selection: an operator who cannot print is told so before he chooses.
    CSerialPrinter printer;
    if (!printer.Open(kReportPrinterPort)) {
        CMsgDlg().ShowMsg(msgkind::kError, kTextPrinterInvalid);
        return false;
    }
    if (!RunOutputSelection(OutputMode::Print)) {
        return false;
    }
    // A failed write latches in the printer, which drops everything after it: the parts need
    // not look, and the operator hears of it once at the end.
    PrintReportHead(printer);
    if (theUserSettings->GetPrintSet(kDefinitionPart)) {
        theDutData->FormatSummary(printer);
    }
    const bool all = theUserSettings->GetPrintAllMeas();
    for (const CStoreRow& row : StoreTable()) {
        if (theUserSettings->GetPrintMeas(row.app)) {
            row.print(LiveTestStores(), printer, all, *theMeasStatus);
        }
    }
    if (printer.HasError()) {
        CMsgDlg().ShowMsg(msgkind::kError, kTextPrintError);
        return false;
    }
    for (int i = 0; i < kEndFeeds; ++i) {
        printer.LineFeed();
    }
    return !printer.HasError();
}
