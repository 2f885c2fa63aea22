#pragma once

// The winding resistance application in the whole program on the simulator, as an engineer runs
// it: a preset's definition loaded through File > Load, the application chosen on its button, the
// Start key pressed and the pop-ups answered; what its tests press, read and check.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "apps/resistance/ResCalIds.h"
#include "editors/files/FileMgr.h"
#include "editors/files/FileSltnIds.h"
#include "foundation/ui/WindowMessages.h"
#include "instrument/assembly/Instrument.h"
#include "instrument/meas/MeasStatus.h"
#include "instrument/meas/MeasSystem.h"
#include "main/MainDlgIds.h"
#include "platform/ui/controls/ListView.h"
#include "resources/dialogs/AppFrames.h"
#include "shell/popups/ResSeqStartIds.h"
#include "testrecord/LiveTest.h"
#include "testrecord/SetupData.h"
#include "testrecord/TestData.h"
#include "tests/program/MainDlgFixture.h"
#include "tests/program/SavedTest.h"

namespace program_test {

inline constexpr int kResStartKey = 1;
inline constexpr int kResStopKey = 2;
// The select-all key, which opens the winding calculation from the list.
inline constexpr int kResSelectKey = 3;
inline constexpr int kResListKey = 6;

// A record as the tests compare it.
struct ResRecord {
    int winding = -1;
    int tap = -1;
    int phase = -1;
    float resistance = 0.0f;
    float corrected = 0.0f;
    float meanTemp = 0.0f;
    std::wstring description;
};

inline std::vector<ResRecord> ResRecordsOf(const CMeasDataRes& store,
                                           const CStoreContext& context) {
    std::vector<ResRecord> out;
    for (int i = 0; i < store.GetCount(); ++i) {
        const CResRecord& r = store.GetRecord(i);
        out.push_back({r.m_nWinding, r.m_nTap, r.m_nPhase, r.m_fResistance,
                       CMeasDataRes::GetCorrectedResistance(r, context), r.m_fMeanTemp,
                       r.m_strDescription});
    }
    return out;
}

// The first tap of a sequence over taps confirmed on its pop-up.
inline void ConfirmSequenceStart(ui::TestDriver& d) {
    ASSERT_TRUE(d.FindTop(res_seq_start_ids::kDialog)) << "the first tap is confirmed";
    d.Click(d.Ctl(d.Top(res_seq_start_ids::kDialog), res_seq_start_ids::kContinue));
}

// The stored test `name` chosen in the list File > Load shows and opened with OK.
inline void LoadStoredTest(TestProgram& program, const std::wstring& name) {
    ui::TestDriver& d = program.Driver();
    ASSERT_NO_FATAL_FAILURE(ChooseFileCommand(d, file_ids::kLoad));
    const ui::WindowId list = d.Ctl(d.Top(file_sltn_ids::kDialog), file_sltn_ids::kList);
    d.ClickAt(d.Read<ui::Point>([&] {
        const auto& view = *static_cast<const ui::ListView*>(program.Root().Windows().Find(list));
        int row = 0;
        while (row < view.ItemCount() && view.ItemText(row, 0) != name) {
            ++row;
        }
        const ui::Rect label = view.LabelRect(row).value();
        return view.ClientToScreen(
            ui::Point{view.ColumnWidth(0) / 2, (label.top + label.bottom) / 2});
    }));
    d.Click(d.Ctl(d.Top(file_sltn_ids::kDialog), file_sltn_ids::kOk));
    ASSERT_EQ(d.Read<std::wstring>([] { return theFileMgr->GetTestName(); }), name);
}

class ResistanceRun : public MainDlgTest {
protected:
    // `scenario`: a preset name or scenario text, kept by the caller.
    ResistanceRun(std::string_view scenario, bool remote = false)
        : MainDlgTest(TestProgram::Options{.scenario = scenario, .remote = remote}) {}

    // The stored test named after `preset`, loaded through File > Load, and the application
    // chosen on its button.
    void LoadPreset(const std::wstring& preset) {
        ASSERT_NO_FATAL_FAILURE(LoadStoredTest(m_program, preset));
        ChooseResistance();
    }
    void ChooseResistance() {
        d.Click(Ctl(main_ids::kAppButtons[APP_RES]));
        ASSERT_EQ(d.Read<int>([] { return g_nActiveApp; }), APP_RES);
    }

    // The manual temperature as the only one, with correction to the reference temperature.
    void SetManualTemperature(float celsius) {
        d.Do([celsius] {
            CSetupData& setup = *theSetupData;
            setup.SetTempManInput(1);
            setup.SetTempManual(celsius);
            setup.SetTempCorrection(1);
        });
        d.Broadcast(WM_DATA_CHANGED, DATA_SETTINGS, 0);
    }
    // Only `phase` of winding `winding` is measured.
    void SelectOnly(int winding, int phase) {
        d.Do([winding, phase] {
            CPhaseStates& states = theMeasDataRes->GetPhaseStates();
            const PhaseHasData none = [](int, int) { return false; };
            for (int w = 0; w < 3; ++w) {
                for (int p = 0; p < 3; ++p) {
                    states.SetPhaseSelected(w, p, w == winding && p == phase, none);
                }
            }
        });
        d.Broadcast(WM_DATA_CHANGED, DATA_RES_RESULTS, 0);
    }
    void ConfirmSequenceStart() { program_test::ConfirmSequenceStart(d); }

    std::vector<ResRecord> Records() {
        return d.Read<std::vector<ResRecord>>([] {
            return ResRecordsOf(*theMeasDataRes, CStoreContext{*theDutData, *theSetupData});
        });
    }
    std::wstring StateText() {
        return d.Text(
            d.Ctl(d.Ctl(Main(), resources::kResFrame.nDialog), resources::kResFrame.nState));
    }
    std::wstring AlarmText() {
        return d.Text(
            d.Ctl(d.Ctl(Main(), resources::kResFrame.nDialog), resources::kResFrame.nAlarm));
    }

    // The records of the test file the automatic save wrote.
    std::vector<ResRecord> SavedRecords() {
        return ReadAutoSavedTest<std::vector<ResRecord>>(d, [](CTestData& held) {
            return ResRecordsOf(held.GetMeasData<APP_RES>(),
                                CStoreContext{*theDutData, *theSetupData});
        });
    }
};

}  // namespace program_test
