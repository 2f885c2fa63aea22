#pragma once

// What a test report says, apart from how a page shows it: the report's content builds this
// document from a test, and the PDF writer lays it out on A4 pages. Every text is final: the
// content has already rounded each value as the application's screen shows it and taken every
// heading from the language table.

#include <string>
#include <variant>
#include <vector>

namespace report {

enum class TextStyle { Title, Heading, Subheading, Body, Note };

struct Paragraph {
    std::wstring text;
    TextStyle style = TextStyle::Body;
};

enum class Align { Left, Right, Centre };

// The verdict a rule gives a value; the writer marks the cell that holds one.
enum class Verdict { None, Pass, Fail, NotAssessed };

struct Cell {
    std::wstring text;
    Verdict verdict = Verdict::None;
};

// A table: one heading row, then the rows; a row shorter than the heading leaves the rest
// empty. A table longer than a page goes on on the next one under its heading row again.
struct Table {
    std::vector<std::wstring> columns;
    std::vector<Align> align;  // per column; missing columns align left
    std::vector<std::vector<Cell>> rows;
};

// One curve of a plot, drawn through its points in order; a marker series draws its points
// alone.
struct Series {
    std::wstring name;
    std::vector<double> x;
    std::vector<double> y;
    enum class Line { Solid, Dashed, Markers } line = Line::Solid;
};

// A plot with linear axes that span the series' points.
struct Plot {
    std::wstring title;
    std::wstring xLabel;
    std::wstring yLabel;
    std::vector<Series> series;
};

// Starts the next block at the top of a new page.
struct PageBreak {};

using Block = std::variant<Paragraph, Table, Plot, PageBreak>;

struct Document {
    // The document's title in the PDF's information.
    std::wstring title;
    // Printed at the foot of every page, left and centre, beside the page number on the right
    // ("Page 2 / 5", its words from `pageText`, a format with the page and the page count).
    std::wstring footerLeft;
    std::wstring footerCentre;
    std::wstring pageText = L"%d / %d";
    std::vector<Block> blocks;
};

}  // namespace report
