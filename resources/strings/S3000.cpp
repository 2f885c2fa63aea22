// Built-in texts 3000-3049: file, printer, definition and settings messages.
#include "foundation/LangText.h"

namespace resources {

namespace {

constexpr StringTableEntry kS3000Texts[] = {
    {3001, L"Tap voltage could not be calculated correctly, check the table !"},
    {3003, L"Error:\r\n  . Name should not be empty\r\n  . Possibly duplicate names"},
    {3006, L"Error in loading file !\r\n\r\nFile :\r\n%s"},
    {3007, L"Error in saving file !\r\n\r\nFile :\r\n%s"},
    {3008, L"Invalid file name !\r\n\r\nName :\r\n%s"},
    {3009, L"File '%s' exists !\r\n\r\nOverwrite ?"},
    {3010, L"Undefined Tap-Changer !"},
    {3011, L"Undefined Tap-Changer !\r\n\r\nWinding: %s"},
    {3012, L"Invalid !"},
    {3013, L"Error in loading config file !\r\n\r\nFile :\r\n%s"},
    {3014, L"Printer invalid !"},
    {3016, L"Error in printing !"},
    {3017, L"Min. number of tap position is %d !"},
    {3018, L"Invalid Tap Name !"},
    {3019, L"Nominal Tap not Defined !"},
    {3020, L"Invalid Tap Voltage !"},
    {3023, L"No Language File Found !"},
    {3024,
     L"Error in converting file !\r\n"
     L"\r\n"
     L"File :\r\n"
     L"%s\r\n"
     L"\r\n"
     L"Close the dialog and then open again."},
    {3025, L"Error in creating XML parser object !"},
    {3027, L"Error in saving file (%d) !\r\n\r\nFile :\r\n%s"},
    {3028, L"Error in opening file for loading !\r\n\r\nError :\r\n%s\r\n\r\nFile :\r\n%s"},
    {3029, L"Error in opening file for saving !\r\n\r\nError :\r\n%s\r\n\r\nFile :\r\n%s"},
    {3030, L"Recovered to factory default settings !"},
    // The program's own text: a file that could not be read or archived is kept under a new
    // name, never deleted.
    {3031, L"The file has been kept as :\r\n%s"},
    // The program's own text: the automatic save of the last run that could not be copied to
    // History stays, and its test is the current test.
    {3032,
     L"The measurements of the last run could not be copied to History !\r\n"
     L"\r\n"
     L"They are kept as the current test."},
};

}  // namespace

extern const std::span<const StringTableEntry> kStrings3000;
constinit const std::span<const StringTableEntry> kStrings3000{kS3000Texts};

}  // namespace resources
