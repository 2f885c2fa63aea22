// Built-in texts 3200-3299: run states, start hints, questions and reports of the applications and
// the settings pages.
#include "foundation/LangText.h"

namespace resources {

namespace {

// Holds numbered run states, questions and reports, many of them printf-style formats, and
// publishes them as a span. The placeholders fix what a caller passes: 3217 takes one integer,
// while 3231 takes two strings, the actual version before the loaded one. Firmware has three
// questions by version: 3231 for a newer one, 3234 for an older one, and 3235 for the same one,
// which shows a single version. Changing the number, type or order of placeholders in a row means
// changing its callers too. 3242 packs two labels into one text, parted by the sign U+00A4, so
// that sign cannot appear inside a label.
constexpr StringTableEntry kS3200Texts[] = {
    {3201, L"Analysing ..."},
    {3202, L"Demagnetising ..."},
    {3205, L"Wb"},
    {3209, L"%/sec"},
    {3210, L"Stable Condition"},
    {3212, L"Actual Tap Position"},
    {3213, L"Set tap position to"},
    {3214, L"Current is limited to %s, test can be started with reduced current !"},
    {3216, L"Export Done !"},
    {3217, L"%d file(s) exported !"},
    {3218, L"No file found !"},
    {3219, L"No USB Flash Drive detected !"},
    {3220, L"Interlock / Emergency Button"},
    {3221, L"Waiting for next cycle ..."},
    {3222, L"No actual tap defined !"},
    {3223, L"No enough space for saving ! The measured data will not be stored !"},
    {3224, L"Measured data not saved !\r\n\r\nSave ?"},
    {3225, L"System Locked: %s"},
    {3227, L"Load factory default settings ?"},
    {3228, L"Delete the selected file(s) ?"},
    {3229, L"No update file found !\r\n\r\n%s"},
    {3231, L"New firmware version found !\r\n\r\n  Actual: %s\r\n  Loaded: %s\r\n\r\nUpdate ?"},
    {3233, L"No (complete) data for calculation !"},
    {3234,
     L"Previous firmware version found !\r\n"
     L"\r\n"
     L"  Actual: %s\r\n"
     L"  Loaded: %s\r\n"
     L"\r\n"
     L"Take the previous one ?"},
    {3235,
     L"Firmware found, but the version is same as\r\n"
     L"the actual one !\r\n"
     L"\r\n"
     L"Version: %s\r\n"
     L"\r\n"
     L"Reload ?"},
    {3239, L"The combination of '%s' and '%s'\r\nresults in the following measurement:\r\n\r\n%s"},
    {3240, L"The measurement will be executed in the\r\nfollowing way:\r\n\r\n%s"},
    {3241,
     L"\u2022 Sequence: First phase - test all taps, then\r\n"
     L"  next phase ...\r\n"
     L"\u2022 Tap changing in charged state (on load)\r\n"
     L"\u2022 Measurement on multiple windings are\r\n"
     L"  performed sequential"},
    {3242, L"Firmware\u00A4Language Files"},
    {3243, L"%d language file(s) found !\r\n\r\nCopy ?"},
    {3244, L"No language file found !"},
    {3245, L"%d language files copied !"},
    {3246, L"Error in file copy !\r\n\r\n  Source: %s\r\n  Destination: %s"},
    {3249, L"This change needs a system reboot\r\nto take effect.\r\n\r\nContinue ?"},
    {3250,
     L"With measuring current > 16A, the SWM mode\r\n"
     L"is not possible.\r\n"
     L"\r\n"
     L"The windings will be measured sequentially\r\n"
     L"which normally leads to a longer measuring\r\n"
     L"time."},
    {3251, L"arbitrary phase"},
    {3252, L"Not available with this DUT type"},
    {3264, L"Dynamic"},
    {3265, L"Files"},
    {3267, L"Static"},
};

}  // namespace

// The name, type and constness here must match the definition below and the declarations that
// other files use.
extern const std::span<const StringTableEntry> kStrings3200;
// Being constant-initialised, the span is ready before dynamic initialisers run, so start-up code
// in other files can read it.
constinit const std::span<const StringTableEntry> kStrings3200{kS3200Texts};

}  // namespace resources
