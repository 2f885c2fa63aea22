/*
 * Turns a frequency into text by looking for it among two named choices and, failing that,
 * formatting its number in the form asked for.
 */
#include "testrecord/FrequencyText.h"

#include "foundation/LangText.h"
#include "foundation/NumberText.h"
#include "foundation/UnitTexts.h"

namespace {

struct Choice {
    float frequency;
    unsigned bare;
    unsigned withUnit;
    const wchar_t* printed;
};
constexpr Choice kChoices[] = {{kFrequency5060, 6156, 3314, L"50/60 Hz"},
                               {kFrequency167, 6157, 3315, L"16.7 Hz"}};

}  // namespace

std::wstring FrequencyText(float frequency, FrequencyForm form) {
    for (const Choice& choice : kChoices) {
        // The comparison is exact, so only the constants' own values get a name: 55.0f prints as
        // "50/60 Hz", while 55.1f is formatted as a number.
        if (frequency == choice.frequency) {
            switch (form) {
                case FrequencyForm::Bare:
                    return LoadLangString(choice.bare);
                case FrequencyForm::WithUnit:
                    return LoadLangString(choice.withUnit);
                case FrequencyForm::Printed:
                    return choice.printed;
            }
        }
    }
    std::wstring value = FormatSignificant(frequency, StrippedDigits(3));
    switch (form) {
        case FrequencyForm::Bare:
            return value;
        case FrequencyForm::WithUnit:
            return ValueUnitFloatText(frequency, StrippedDigits(3), prefixmode::kNone, kUnitHertz);
        case FrequencyForm::Printed:
            // The printed form adds a fixed " Hz" to the number instead of using the unit text.
            break;
    }
    return value + L" Hz";
}
