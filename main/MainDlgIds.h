#pragma once

#include <array>

#include "instrument/AppIds.h"
#include "testrecord/AppRegistry.h"

// The ids of the main dialog's controls and texts, for the dialog and for whatever drives it.
namespace main_ids {

inline constexpr int kDialog = 10000;

// The top bar: the definition corner (or the memory indicator in its place), the winding
// buttons, the definition button, the test name and the clock.
inline constexpr int kDefinitionLabel = 10033;
inline constexpr int kDefinitionPicture = 10034;
inline constexpr int kRamLabel = 10038;
inline constexpr int kStorageLabel = 10039;
inline constexpr int kConnection0Button = 10011;
inline constexpr int kConnection1Button = 10012;
inline constexpr int kVectorGroup1Button = 10013;
inline constexpr int kConnection2Button = 10014;
inline constexpr int kVectorGroup2Button = 10015;
// Connection of winding 0, connection and vector group of winding 1, of winding 2.
inline constexpr std::array<int, 5> kWindingButtons = {kConnection0Button, kConnection1Button,
                                                       kVectorGroup1Button, kConnection2Button,
                                                       kVectorGroup2Button};
inline constexpr int kDefinitionButton = 10016;
inline constexpr int kTestNameLabel = 10031;
inline constexpr int kClockLabel = 10032;

// The application column: its scroll buttons, the filler below its last button, and the
// buttons by application id.
inline constexpr int kScrollUpButton = 10005;
inline constexpr int kScrollDownButton = 10006;
inline constexpr int kFiller = 10008;
inline constexpr std::array<int, APP_COUNT> kAppButtons =
    AppRegistryColumn<&CAppRegistration::nButtonId>();

// The soft keys, key 1 to key 8.
inline constexpr int kFirstSoftKey = 10021;
[[nodiscard]] constexpr int SoftKeyId(int key) {
    return kFirstSoftKey + key - 1;
}

// The top bar's banner while current flows.
inline constexpr unsigned kTextCurrentFlowing = 3183;

}  // namespace main_ids
