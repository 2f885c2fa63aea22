#pragma once

// The text ids that the editors share among themselves and with the layers above them.

// The title of the progress window while a test file loads: "Loading ...".
inline constexpr unsigned kTitleLoading = 3100;
// "Error in saving file !" with the file's name (the message with the error's code is the test
// record's kTextSaveErrorCode).
inline constexpr unsigned kTextSaveError = 3007;
// "Error in loading config file !" with the file's name: the user settings or the calibration.
inline constexpr unsigned kTextConfigLoadError = 3013;
inline constexpr unsigned kTextPrinterInvalid = 3014;  // "Printer invalid !"
inline constexpr unsigned kTextPrintError = 3016;      // "Error in printing !"
// The ways of the tap sequence when the taps are changed on load, explained.
inline constexpr unsigned kTextExplainAllTapsOnLoad = 3241;
// The question before a setting that takes effect only after a reboot is changed.
inline constexpr unsigned kTextRebootNeeded = 3249;
