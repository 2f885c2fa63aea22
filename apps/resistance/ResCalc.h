#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

class CMeasDataRes;
class CMeasStatus;
class CSerialPrinter;
class CSetupData;
struct CStoreContext;

// Three values of a three-phase winding by slot: the line measurements between terminals 0-1,
// 1-2 and 2-0, or the phase resistances of the same slots. NO_VALUE_FLOAT where there is none.
using ResPhaseValues = std::array<float, 3>;

// Whether the phase resistances of a winding of this connection code follow from its three
// line measurements (D, Y and Z); every other connection is listed as measured.
[[nodiscard]] bool IsCalculatedConnection(int connection);

// The phase resistances of a D, Y or Z winding from its three line resistances, in single
// precision. Nothing when a line value is missing, for any other connection, and for a delta
// without a solution: its phases follow from the star-equivalent terminal resistances by
// dividing by them, and three positive phase resistances always give three positive terminal
// resistances, so a terminal value of zero or below means the lines do not come from a delta.
[[nodiscard]] std::optional<ResPhaseValues> CalcPhaseResistances(int connection,
                                                                 const ResPhaseValues& line);

// One row of the calculation list, as shown and as printed.
struct CResCalcRow {
    std::wstring description;
    std::wstring resistance;
    // "--" with the temperature correction off, or where there is no value.
    std::wstring corrected;

    bool operator==(const CResCalcRow&) const = default;
};

// The rows of the stored line measurements: per used winding, per tap (only the untapped
// records for a winding without tap changer, only the tapped ones for a winding with one), the
// three phases of a D, Y or Z winding measured on all three slots, or every measured slot of
// any other connection as it is. A later record of the same slot wins. The connection is the
// one as measured by the active application. The corrected column of a D, Y or Z tap is "--"
// unless all three lines have a corrected value (a record stored without a temperature has
// none).
[[nodiscard]] std::vector<CResCalcRow> BuildResCalcRows(const CMeasDataRes& store,
                                                        const CStoreContext& context,
                                                        const CMeasStatus& status);

// The title of the corrected column: `title` with "@" replaced by the reference temperature.
[[nodiscard]] std::wstring ResCalcCorrectedTitle(std::wstring title, const CSetupData& setup);

// The report of the rows below the report head, on an open printer.
void PrintCalculatedResistance(CSerialPrinter& printer, std::span<const CResCalcRow> rows,
                               const CSetupData& setup);
