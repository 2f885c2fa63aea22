/*
 * Turns resistances measured between the terminals of a winding into values per phase, and lists
 * and prints them as text rows. BuildResCalcRows goes through the used windings and their taps,
 * collects the stored records of each into three slots, and picks the kind of row by the winding's
 * connection. CalcPhaseResistances does the arithmetic, separately for the measured and the
 * temperature-corrected values. A missing value is carried as NO_VALUE_FLOAT and becomes dashes
 * only when its text is made.
 */
#include "apps/resistance/ResCalc.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "foundation/ConnectionCodes.h"
#include "foundation/NoValue.h"
#include "foundation/NumberText.h"
#include "foundation/SerialPrinter.h"
#include "foundation/TextUtil.h"
#include "instrument/meas/TapNames.h"
#include "platform/base/Format.h"
#include "testrecord/DutData.h"
#include "testrecord/MeasDataRes.h"
#include "testrecord/SetupData.h"
#include "testrecord/StoreIo.h"

namespace {

constexpr int kSlots = 3;
// Three significant digits, trailing zeros removed.
constexpr uint32_t kTempRefFormat = 259;
constexpr std::wstring_view kNoValueText = L"--";
constexpr int kDescriptionColumns = 12;
constexpr uint8_t kTempRefTab = 12;
constexpr uint8_t kValueTab = 22;

std::wstring ValueText(float value) {
    return IsDefinedFloat(value) ? CMeasDataRes::FormatResistance(value, true)
                                 : std::wstring(kNoValueText);
}

// What a winding and tap left in the three slots.
struct CSlots {
    std::array<std::wstring, kSlots> description;
    ResPhaseValues resistance{NO_VALUE_FLOAT, NO_VALUE_FLOAT, NO_VALUE_FLOAT};
    ResPhaseValues corrected{NO_VALUE_FLOAT, NO_VALUE_FLOAT, NO_VALUE_FLOAT};
};

// Slots without a record keep their undefined value. If several records share winding, tap and
// phase, the last one in the store wins. Phases outside 0 to 2 are skipped, as they index the
// arrays.
CSlots CollectSlots(const CMeasDataRes& store, const CStoreContext& context, int winding, int tap,
                    bool correction) {
    CSlots slots;
    for (int i = 0; i < store.GetCount(); ++i) {
        const CResRecord& record = store.GetRecord(i);
        if (record.m_nWinding != winding || record.m_nTap != tap || record.m_nPhase < 0 ||
            record.m_nPhase >= kSlots) {
            continue;
        }
        const auto p = static_cast<size_t>(record.m_nPhase);
        slots.description[p] = record.m_strDescription;
        slots.resistance[p] = record.m_fResistance;
        slots.corrected[p] =
            correction ? CMeasDataRes::GetCorrectedResistance(record, context) : NO_VALUE_FLOAT;
    }
    return slots;
}

// Adds three rows even when a calculation gives no result; its values then show as dashes. The
// corrected set is calculated on its own, so it can be missing while the measured one is there.
void AddPhaseRows(std::vector<CResCalcRow>& rows, const CSlots& slots, int connection,
                  bool correction, const CMeasStatus& status, int winding) {
    const std::optional<ResPhaseValues> phases = CalcPhaseResistances(connection, slots.resistance);
    const std::optional<ResPhaseValues> corrected =
        correction ? CalcPhaseResistances(connection, slots.corrected) : std::nullopt;
    for (int p = 0; p < kSlots; ++p) {
        const auto slot = static_cast<size_t>(p);
        CResCalcRow row;
        if (connection == CONNECTION_D) {
            row.description = slots.description[slot];
        } else {
            BuildTapDisplayName(status, row.description, winding, p, slots.description[slot]);
        }
        row.resistance = ValueText(phases ? (*phases)[slot] : NO_VALUE_FLOAT);
        row.corrected = ValueText(corrected ? (*corrected)[slot] : NO_VALUE_FLOAT);
        rows.push_back(std::move(row));
    }
}

// Lists the values as stored for connections that are not calculated, leaving out phases without a
// measurement.
void AddMeasuredRows(std::vector<CResCalcRow>& rows, const CSlots& slots) {
    for (size_t p = 0; p < kSlots; ++p) {
        if (IsDefinedFloat(slots.resistance[p])) {
            rows.push_back({slots.description[p], ValueText(slots.resistance[p]),
                            ValueText(slots.corrected[p])});
        }
    }
}

}  // namespace

bool IsCalculatedConnection(int connection) {
    return connection == CONNECTION_D || connection == CONNECTION_Y || connection == CONNECTION_Z;
}

// Gives no result unless all three line values are defined, because each phase value depends on
// all of them.
std::optional<ResPhaseValues> CalcPhaseResistances(int connection, const ResPhaseValues& line) {
    if (!IsCalculatedConnection(connection) ||
        !std::all_of(line.begin(), line.end(), [](float r) { return IsDefinedFloat(r); })) {
        return std::nullopt;
    }
    // In a star each line value is the sum of two terminals: r0 = p0 + p1, r1 = p1 + p2 and r2 =
    // p2 + p0. Half of two line values less the third isolates one terminal, so 3, 5 and 4 give 1,
    // 2 and 3.
    const auto [r0, r1, r2] = line;
    // The resistance at each terminal of the star equivalent.
    const ResPhaseValues terminal{(r0 - r1 + r2) * 0.5f, (r1 - r2 + r0) * 0.5f,
                                  (r2 - r0 + r1) * 0.5f};
    if (connection != CONNECTION_D) {
        return terminal;
    }
    // The transform below divides by each terminal value, so zero or negative ones, which come
    // from line values that do not fit together, give no delta result.
    if (!std::all_of(terminal.begin(), terminal.end(), [](float p) { return p > 0.0f; })) {
        return std::nullopt;
    }
    const auto [p0, p1, p2] = terminal;
    // The star-delta transform: each delta phase lies between two terminals and faces the third.
    const float s = (p1 + p0) * p2 + p1 * p0;
    // Terminals 1, 2 and 3 give s = 11 and the phases 3.67, 11 and 5.5.
    const ResPhaseValues delta{s / p2, s / p0, s / p1};
    // Very small or very large terminals can still overflow a float here.
    if (!std::all_of(delta.begin(), delta.end(), [](float q) { return std::isfinite(q); })) {
        return std::nullopt;
    }
    return delta;
}

std::vector<CResCalcRow> BuildResCalcRows(const CMeasDataRes& store, const CStoreContext& context,
                                          const CMeasStatus& status) {
    const bool correction = context.setup.GetTempCorrection() != 0;
    std::vector<CResCalcRow> rows;
    for (int w = 0; w < DUT_WINDING_COUNT; ++w) {
        if (!context.dut.IsWindingUsed(w)) {
            continue;
        }
        const bool tapped = context.dut.HasTapChanger(w);
        // A winding without a tap changer runs the loop once with tap -1, which matches the
        // records stored with that tap number.
        const int firstTap = tapped ? 0 : -1;
        const int endTap = tapped ? context.dut.GetTapCount(w) : 0;
        const int connection = context.setup.GetWindingConnection(w);
        for (int t = firstTap; t < endTap; ++t) {
            const CSlots slots = CollectSlots(store, context, w, t, correction);
            if (!IsCalculatedConnection(connection)) {
                // Here a partly measured set is still listed, whereas a calculated connection adds
                // no row until all three phases are there.
                AddMeasuredRows(rows, slots);
            } else if (std::all_of(slots.resistance.begin(), slots.resistance.end(),
                                   [](float r) { return IsDefinedFloat(r); })) {
                AddPhaseRows(rows, slots, connection, correction, status, w);
            }
        }
    }
    return rows;
}

std::wstring ResCalcCorrectedTitle(std::wstring title, const CSetupData& setup) {
    // Only the first @ is replaced by the reference temperature; a title without one is returned
    // unchanged.
    if (const size_t at = title.find(L'@'); at != std::wstring::npos) {
        title.replace(at, 1, FormatSignificant(setup.GetTempRef(), kTempRefFormat));
    }
    return title;
}

void PrintCalculatedResistance(CSerialPrinter& printer, std::span<const CResCalcRow> rows,
                               const CSetupData& setup) {
    PrintStoreTitle(printer, L"CALCULATED RESISTANCE", {kTempRefTab});
    printer.PrintLine(JoinTab(L"", JoinKeyValue(L"Tc", setup.FormatTempRef(false, true))));
    printer.FeedDots(8);
    printer.PrintLine(plat::Sprintf(L"  %s      %s      %s", L"Desc.", L"R[Ω]", L"Rc[Ω]"));
    // Set after the Tc line, which is printed with the other tab stop, so that the values of the
    // rows line up behind the padded description.
    printer.SetTab(kValueTab);
    for (const CResCalcRow& row : rows) {
        printer.PrintLine(plat::Sprintf(L"%s%s\t%s", PadRight(row.description, kDescriptionColumns),
                                        row.resistance, row.corrected));
    }
    PrintStoreEnd(printer);
}
