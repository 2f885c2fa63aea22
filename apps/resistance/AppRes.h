#pragma once

#include <memory>

#include "apps/family/AppDialog.h"
#include "apps/family/ResultList.h"
#include "platform/ui/controls/ListView.h"
#include "platform/ui/controls/Static.h"

// The winding resistance application (id 0, dialog 11000): the windings of the definition,
// phase by phase, in automated mode, or up to three resistors by hand in classic mode.
class CAppRes final : public CAppDialog {
public:
    explicit CAppRes(ui::WindowSystem& system);

    // 1 no phase selected (automated), 2 a selected winding with a tap changer has no actual
    // tap (single tap), 3 the store lacks room for the measurements of the run.
    int CheckStartConditions() override;
    // Whether soft key 3 selects all phases (true) or none.
    [[nodiscard]] bool HasUnselectedPhases() const;

    // Key 3 selects all phases or none in automated mode, and opens the winding calculation
    // from the list.
    [[nodiscard]] KeyFunction FunctionOfKey(int key) const override;
    [[nodiscard]] bool IsKeyEnabled(int key, const KeyContext& context) const override;
    // The next tap of a sequence, as a start that keeps the pause.
    void OnAppRequest(uint32_t message) override;
    // An over-voltage protection or a current too high offers to change the settings that
    // cause it.
    [[nodiscard]] MeasErrorAdvice AdviseMeasError(int code) const override;
    bool ApplyErrorAdvice(int code, int choice) override;

    // ---------------------------------------------------------------------------------------
    // The list (AppResList.cpp): every record of the store, by time or date, description,
    // current, temperature, resistance and the resistance at the reference temperature.
public:
    // The six columns from the hidden titles label (once, at initialisation).
    void InitList();
    // In the list view only.
    void ShowList();
    // The rows from the store, and the titles that name the reference temperature: after a new
    // test, changed settings or correction, a definition whose wire may have changed.
    void FillResultList() { m_results.Refresh(); }
    // After a Record into `record`: the rows, with that record's row in view (a record that
    // overwrote an earlier one keeps its place).
    void FillRecordList(int record) { m_results.RefreshAndShow(record); }

private:
    static constexpr int kListId = 11022;
    static constexpr int kColumnTitlesId = 11046;
    ui::ListView m_list;
    ui::Static m_columnTitles;
    [[nodiscard]] static const ResultListTable& ListTable();
    // The temperature details of a record open beside its cell, over `owner`.
    [[nodiscard]] static std::unique_ptr<CResultListStore> MakeListStore(ui::Window& owner);
    CResultList m_results{*this, m_list, ListTable(), MakeListStore(*this),
                          [this] { return AutoSave(); }};
};
