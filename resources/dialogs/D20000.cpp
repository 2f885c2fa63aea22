// The text keyboard: the entry field, a US key layout of letters, digits and symbols with their
// shifted captions after "¤", the editing and cursor keys, OK and Cancel. The keyboard places
// everything again as it opens, the entry field by its mode. Enter stands above the backslash
// key where the two rows meet.
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Edit.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/core/Styles.h"
#include "platform/ui/resources/DialogTemplate.h"

namespace resources {

namespace {

using ui::StaticStyle;

// Part of every style in this file, so the whole keyboard starts visible and a key has to be
// hidden explicitly if a mode does not want it.
constexpr uint32_t kShown = ui::style::kChild | ui::style::kVisible;
// With the owner-draw style Win32 does not paint the button itself but asks the parent dialog to
// do so. OK and Cancel therefore depend on the dialog's drawing code for their look, caption
// included.
constexpr uint32_t kOwnerDrawButton = kShown | ui::ButtonStyle::kOwnerDraw;
// Multi-line with want-return and a scroll bar; the keyboard takes that away but for notes.
constexpr uint32_t kEntryField = kShown | ui::style::kEditMultiLineBits;
// Touch keys tell the dialog of a press.
constexpr uint32_t kKey = kShown | StaticStyle::kCenter | StaticStyle::kNotify;
// The caption of such a key is the number of its picture, not text to draw, and it has no shifted
// half after "¤". Picture 2216 serves two keys, 20066 and 20067, at both ends of the lowest letter
// row. kNotify is still needed, as a static control does not report presses without it.
constexpr uint32_t kPictureKey = kShown | StaticStyle::kBitmap | StaticStyle::kNotify;

// Letters are numbered by alphabet and digits by value, whatever their place: q is 20005 + 16 =
// 20021 and 7 is 20031 + 7 = 20038. Enter, 20065, comes before the letters because it overlaps the
// backslash key from 709 to 718 across, and in a Win32 dialog the earlier control lies on top.
// Neighbouring keys share one pixel column, as q ends at 138 and w begins at 137, so their borders
// fall together. The shifted 7 is stored as "&&" because the key style lacks kNoPrefix and a
// single ampersand would be taken as a mnemonic mark.
constexpr ui::ControlTemplate kD20000Controls[] = {
    {20001, "Button", kOwnerDrawButton, 0, L"OK", {485, 402, 625, 454}},
    {20002, "Button", kOwnerDrawButton, 0, L"Cancel", {633, 402, 773, 454}},
    {20003, "Edit", kEntryField, ui::exstyle::kClientEdge, L"", {5, 84, 385, 128}},
    {20065, "Static", kPictureKey, 0, L"2215", {709, 243, 773, 346}},
    {20005, "Static", kKey, 0, L"a¤A", {93, 294, 146, 346}},
    {20006, "Static", kKey, 0, L"b¤B", {328, 345, 381, 397}},
    {20007, "Static", kKey, 0, L"c¤C", {224, 345, 277, 397}},
    {20008, "Static", kKey, 0, L"d¤D", {197, 294, 250, 346}},
    {20009, "Static", kKey, 0, L"e¤E", {189, 243, 242, 295}},
    {20010, "Static", kKey, 0, L"f¤F", {249, 294, 302, 346}},
    {20011, "Static", kKey, 0, L"g¤G", {301, 294, 354, 346}},
    {20012, "Static", kKey, 0, L"h¤H", {353, 294, 406, 346}},
    {20013, "Static", kKey, 0, L"i¤I", {449, 243, 502, 295}},
    {20014, "Static", kKey, 0, L"j¤J", {405, 294, 458, 346}},
    {20015, "Static", kKey, 0, L"k¤K", {457, 294, 510, 346}},
    {20016, "Static", kKey, 0, L"l¤L", {509, 294, 562, 346}},
    {20017, "Static", kKey, 0, L"m¤M", {432, 345, 485, 397}},
    {20018, "Static", kKey, 0, L"n¤N", {380, 345, 433, 397}},
    {20019, "Static", kKey, 0, L"o¤O", {501, 243, 554, 295}},
    {20020, "Static", kKey, 0, L"p¤P", {553, 243, 606, 295}},
    {20021, "Static", kKey, 0, L"q¤Q", {85, 243, 138, 295}},
    {20022, "Static", kKey, 0, L"r¤R", {241, 243, 294, 295}},
    {20023, "Static", kKey, 0, L"s¤S", {145, 294, 198, 346}},
    {20024, "Static", kKey, 0, L"t¤T", {293, 243, 346, 295}},
    {20025, "Static", kKey, 0, L"u¤U", {397, 243, 450, 295}},
    {20026, "Static", kKey, 0, L"v¤V", {276, 345, 329, 397}},
    {20027, "Static", kKey, 0, L"w¤W", {137, 243, 190, 295}},
    {20028, "Static", kKey, 0, L"x¤X", {172, 345, 225, 397}},
    {20029, "Static", kKey, 0, L"y¤Y", {345, 243, 398, 295}},
    {20030, "Static", kKey, 0, L"z¤Z", {120, 345, 173, 397}},
    {20031, "Static", kKey, 0, L"0¤)", {525, 192, 578, 244}},
    {20032, "Static", kKey, 0, L"1¤!", {57, 192, 110, 244}},
    {20033, "Static", kKey, 0, L"2¤@", {109, 192, 162, 244}},
    {20034, "Static", kKey, 0, L"3¤#", {161, 192, 214, 244}},
    {20035, "Static", kKey, 0, L"4¤$", {213, 192, 266, 244}},
    {20036, "Static", kKey, 0, L"5¤%", {265, 192, 318, 244}},
    {20037, "Static", kKey, 0, L"6¤^", {317, 192, 370, 244}},
    {20038, "Static", kKey, 0, L"7¤&&", {369, 192, 422, 244}},
    {20039, "Static", kKey, 0, L"8¤*", {421, 192, 474, 244}},
    {20040, "Static", kKey, 0, L"9¤(", {473, 192, 526, 244}},
    {20041, "Static", kKey, 0, L"", {5, 402, 465, 454}},
    {20042, "Static", kKey, 0, L"`¤~", {5, 192, 58, 244}},
    {20043, "Static", kKey, 0, L"-¤_", {577, 192, 630, 244}},
    {20044, "Static", kKey, 0, L"=¤+", {629, 192, 682, 244}},
    {20045, "Static", kKey, 0, L"[¤{", {605, 243, 658, 295}},
    {20046, "Static", kKey, 0, L"]¤}", {657, 243, 710, 295}},
    {20047, "Static", kKey, 0, L";¤:", {561, 294, 614, 346}},
    {20048, "Static", kKey, 0, L"'¤\"", {613, 294, 666, 346}},
    {20049, "Static", kKey, 0, L"\\¤|", {665, 294, 718, 346}},
    {20050, "Static", kKey, 0, L",¤<", {484, 345, 537, 397}},
    {20051, "Static", kKey, 0, L".¤>", {536, 345, 589, 397}},
    {20052, "Static", kKey, 0, L"/¤?", {588, 345, 641, 397}},
    {20053, "Static", kKey, 0, L"Caps Lock", {5, 294, 94, 346}},
    {20054, "Static", kKey, 0, L"Delete", {574, 135, 641, 187}},
    {20055, "Static", kKey, 0, L"Home", {640, 84, 707, 136}},
    {20056, "Static", kKey, 0, L"End", {640, 135, 707, 187}},
    {20057, "Static", kKey, 0, L"Copy", {706, 84, 773, 136}},
    {20058, "Static", kKey, 0, L"Paste", {706, 135, 773, 187}},
    {20059, "Static", kPictureKey, 0, L"2210", {367, 135, 434, 187}},
    {20060, "Static", kPictureKey, 0, L"2211", {499, 135, 566, 187}},
    {20061, "Static", kPictureKey, 0, L"2212", {433, 84, 500, 136}},
    {20062, "Static", kPictureKey, 0, L"2213", {433, 135, 500, 187}},
    {20063, "Static", kKey, 0, L"Backspace", {681, 192, 773, 244}},
    {20064, "Static", kPictureKey, 0, L"2214", {5, 243, 86, 295}},
    {20066, "Static", kPictureKey, 0, L"2216", {5, 345, 121, 397}},
    {20067, "Static", kPictureKey, 0, L"2216", {640, 345, 773, 397}},
    {20068, "Static", kKey, 0, L"Clear", {574, 84, 641, 136}},
};

}  // namespace

// Needed for external linkage, since a const at namespace scope is otherwise local to its source
// file.
extern const ui::DialogTemplate kDialog20000;
// The rectangles here are left, top, right and bottom, unlike the At(x, y, width, height) form of
// the application dialogs. The dialog is thus 790 - 10 = 780 wide and 470 - 10 = 460 high, and the
// outermost keys end at 773 and 454. A key moved past these limits would be cut off.
constinit const ui::DialogTemplate kDialog20000{
    20000,
    ui::style::kPopup | ui::style::kCaption | ui::style::kModalFrame,
    ui::exstyle::kDialogModalFrame,
    {10, 10, 790, 470},
    L"",
    kD20000Controls};

}  // namespace resources
