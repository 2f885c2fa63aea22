#pragma once

// An application's result list as the operator works it: its rows, titles and widths as the
// list shows them, touches on cells and headings, the change/delete pop-up, the confirmation
// and the keyboard, and the unsaved flag and automatic saves they leave behind.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "apps/family/AppDialog.h"
#include "apps/family/ChgDelIds.h"
#include "foundation/ui/MsgDlgIds.h"
#include "instrument/meas/InstrumentGlobals.h"
#include "platform/ui/controls/ListView.h"
#include "shell/popups/KeyboardIds.h"
#include "tests/apps/AppRig.h"

namespace apps_test {

using Table = std::vector<std::vector<std::wstring>>;
using Texts = std::vector<std::wstring>;

class ResultListRig : public AppRig {
protected:
    // The list under test (user-interface thread).
    virtual ui::ListView& List() = 0;

    // The program's dialog of `app` with its list `listId` set up and shown as in the list view,
    // its automatic saves counted.
    template <class App>
    App& OpenList(int app, int listId) {
        MakeDialogs();
        Select(app);
        App& dialog = dynamic_cast<App&>(dialogs->ByApp(app));
        driver.Do([&dialog, listId] {
            dialog.InitList();
            dialog.FindDescendant(listId)->SetVisible(true);
        });
        CountSaves(dialog);
        return dialog;
    }
    // The live store `store()` holds these records from slot 0, and `refill` shows them.
    template <class StoreOf, class Record>
    void HoldRecords(StoreOf store, const std::vector<Record>& records,
                     const std::function<void()>& refill) {
        driver.Do([store, records, refill] {
            auto& held = store();
            held.Reset();
            for (size_t i = 0; i < records.size(); ++i) {
                held.GetRecord(static_cast<int>(i)) = records[i];
            }
            refill();
        });
    }

    // The dialog's automatic save counts in Saves().
    void CountSaves(CAppDialog& dialog) {
        driver.Do([this, &dialog] {
            dialog.SetAutoSave([this] {
                ++m_saves;
                return true;
            });
        });
    }

    Table Rows() {
        return driver.Read<Table>([this] {
            Table rows;
            ui::ListView& list = List();
            for (int i = 0; i < list.ItemCount(); ++i) {
                std::vector<std::wstring> row;
                row.reserve(static_cast<size_t>(list.ColumnCount()));
                for (int c = 0; c < list.ColumnCount(); ++c) {
                    row.push_back(list.ItemText(i, c));
                }
                rows.push_back(row);
            }
            return rows;
        });
    }
    Texts Column(int column) {
        Texts texts;
        for (const auto& row : Rows()) {
            texts.push_back(row.at(static_cast<size_t>(column)));
        }
        return texts;
    }
    Texts Titles() {
        return driver.Read<Texts>([this] {
            Texts titles;
            for (int c = 0; c < List().ColumnCount(); ++c) {
                titles.push_back(List().ColumnTitle(c));
            }
            return titles;
        });
    }
    std::vector<int> Widths() {
        return driver.Read<std::vector<int>>([this] {
            std::vector<int> widths;
            widths.reserve(static_cast<size_t>(List().ColumnCount()));
            for (int c = 0; c < List().ColumnCount(); ++c) {
                widths.push_back(List().ColumnWidth(c));
            }
            return widths;
        });
    }

    // The cell's rectangle on the screen, the row scrolled into view.
    ui::Rect CellRect(int row, int column) {
        return driver.Read<ui::Rect>([this, row, column] {
            ui::ListView& list = List();
            list.EnsureVisible(row);
            return ScreenCellRect(list, row, column);
        });
    }
    // A touch in the middle of a cell, as the operator makes it.
    void TouchCell(int row, int column) {
        const ui::Rect cell = CellRect(row, column);
        driver.ClickAt({(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2});
    }
    void TouchHeading(int column) {
        driver.ClickAt(driver.Read<ui::Point>([this, column] {
            ui::ListView& list = List();
            int left = 0;
            for (int c = 0; c < column; ++c) {
                left += list.ColumnWidth(c);
            }
            return list.ClientToScreen(
                ui::Point{left + list.ColumnWidth(column) / 2, list.HeaderHeight() / 2});
        }));
    }
    bool Open(int dialog) { return static_cast<bool>(driver.FindTop(dialog)); }
    void Choose(int button) {
        ASSERT_TRUE(Open(chg_del_ids::kDialog));
        driver.ClickAt(*driver.ClickPoint(driver.Ctl(driver.Top(chg_del_ids::kDialog), button)));
    }
    // The keyboard, open: its caption and text; then `text` goes in and OK or Cancel closes it.
    std::wstring Keyboard(const std::wstring& text, int close) {
        EXPECT_TRUE(Open(keyboard_ids::kDialog));
        const ui::WindowId entry =
            driver.Ctl(driver.Top(keyboard_ids::kDialog), keyboard_ids::kEntry);
        std::wstring seen =
            driver.Text(driver.Top(keyboard_ids::kDialog)) + L" | " + driver.Text(entry);
        driver.Do([this, entry, text] { ui.System().Find(entry)->SetText(text); });
        driver.Click(driver.Ctl(driver.Top(keyboard_ids::kDialog), close));
        return seen;
    }
    bool Unsaved() {
        return driver.Read<bool>([] { return theMeasStatus->HasUnsavedData(); });
    }
    void ClearUnsaved() {
        driver.Do([] { theMeasStatus->SetUnsavedData(false); });
    }
    int Saves() {
        return driver.Read<int>([this] { return m_saves; });
    }

private:
    int m_saves = 0;  // UI thread
};

}  // namespace apps_test
