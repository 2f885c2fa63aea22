#pragma once

#include "platform/pdf/PdfDocument.h"

// How the report's pages look: the geometry of an A4 page, the faces and the colours that the
// writer and the plots share.
namespace report::style {

inline constexpr double kMargin = 51.0;  // 18 mm
inline constexpr double kTop = 48.0;
// The foot of the text area, above the footer.
inline constexpr double kBottom = pdf::kA4Height - 62.0;
inline constexpr double kFooterTop = pdf::kA4Height - 46.0;
inline constexpr double kLeft = kMargin;
inline constexpr double kWidth = pdf::kA4Width - 2 * kMargin;

inline const pdf::Font kTitle{17, pdf::Weight::Bold};
inline const pdf::Font kHeading{12.5, pdf::Weight::Bold};
inline const pdf::Font kSubheading{10.5, pdf::Weight::Bold};
inline const pdf::Font kBody{9};
inline const pdf::Font kNote{7.5};
inline const pdf::Font kCell{8};
inline const pdf::Font kCellBold{8, pdf::Weight::Bold};
inline const pdf::Font kPlotTitle{9, pdf::Weight::Bold};
inline const pdf::Font kAxis{7};
inline const pdf::Font kFooter{7};

inline constexpr pdf::Colour kInk{0.08, 0.08, 0.1};
inline constexpr pdf::Colour kQuiet = pdf::Colour::Grey(0.38);
inline constexpr pdf::Colour kRule = pdf::Colour::Grey(0.55);
inline constexpr pdf::Colour kGrid = pdf::Colour::Grey(0.86);
inline constexpr pdf::Colour kHeadingFill{0.86, 0.89, 0.93};
inline constexpr pdf::Colour kStripe = pdf::Colour::Grey(0.965);
inline constexpr pdf::Colour kPass{0.08, 0.52, 0.2};
inline constexpr pdf::Colour kFail{0.8, 0.08, 0.08};
inline constexpr pdf::Colour kNotAssessed{0.88, 0.58, 0.05};

}  // namespace report::style
