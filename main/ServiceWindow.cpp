/*
 * Ties the service dialog to the measurement system for the dialog's lifetime. Create connects the
 * debug text and the status view, OnTick has both outputs refreshed on every tenth tick, and
 * Destroy undoes the connections.
 */
#include "main/ServiceWindow.h"

#include <string>

#include "instrument/meas/InstrumentGlobals.h"
#include "instrument/meas/MeasSystem.h"
#include "main/ServiceFiles.h"
#include "shell/service/DbgDlg.h"

namespace {

constexpr int kServiceTicksPerSecond = 10;

}  // namespace

CServiceWindow::CServiceWindow() = default;

// Defaulted here because unique_ptr needs the complete dialog and file types to delete them.
CServiceWindow::~CServiceWindow() = default;

void CServiceWindow::Create(ui::WindowSystem& system) {
    m_pFiles = std::make_unique<CServiceFiles>();
    m_pDialog = std::make_unique<CDbgDlg>(system, *m_pFiles);
    if (!m_pDialog->Create(nullptr).ok()) {
        // A null pointer marks the failed window: ShowOnTop and Destroy then do nothing, while
        // OnTick still flushes the log.
        m_pDialog.reset();
        return;
    }
    theMeasSystem->SetDebugTextSink([dialog = m_pDialog.get()](const std::wstring& text, bool) {
        dialog->AddDebugText(text, WriteToFile::Yes);
    });
    theMeasSystem->SetStatusView(&m_pDialog->StatusView());
}

void CServiceWindow::Destroy() {
    if (m_pDialog == nullptr) {
        return;
    }
    // The view and the sink both hold plain pointers into the dialog, so they are withdrawn before
    // it is destroyed.
    theMeasSystem->SetStatusView(nullptr);
    theMeasSystem->SetDebugTextSink({});
    m_pDialog->Destroy();
    m_pDialog.reset();
}

void CServiceWindow::ShowOnTop() {
    if (m_pDialog != nullptr) {
        m_pDialog->ShowOnTop();
    }
}

void CServiceWindow::OnTick() {
    if (--m_nSecondCountdown <= 0) {
        m_nSecondCountdown = kServiceTicksPerSecond;
        theMeasSystem->FlushEventLog();
        theMeasSystem->UpdateStatusView();
    }
}
