#pragma once

#include "report/SectionBuilder.h"

// The section of each application in the report: its settings, its values as its screen shows
// them with the verdicts of the rules that cover them, its plots and its comparison with an
// earlier test. Each is called only for an application that holds results.
namespace report {

void AddResistanceSection(SectionBuilder& b);
void AddTemperatureRiseSection(SectionBuilder& b);
void AddHeatRunSection(SectionBuilder& b);
void AddDemagnetisationSection(SectionBuilder& b);
void AddTapChangerSection(SectionBuilder& b);
void AddVectorGroupSection(SectionBuilder& b);
void AddTurnsRatioSection(SectionBuilder& b);
void AddMagneticBalanceSection(SectionBuilder& b);
void AddImpedanceSection(SectionBuilder& b);

using SectionFunction = void (*)(SectionBuilder&);
// The section of application `app` (0..8).
[[nodiscard]] SectionFunction SectionOf(int app);

}  // namespace report
