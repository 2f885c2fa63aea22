#pragma once

// The text ids that the test record shares with the layers above it.

// "Error in saving file (%d) !" with the file's name: the message of a failed save that gives
// the error's code (the plain message without a code is the editors' kTextSaveError).
inline constexpr unsigned kTextSaveErrorCode = 3027;

// "Serial Number": the export's line of the instrument's serial, and the report's of the
// transformer's.
inline constexpr unsigned kTextSerialNumber = 6159;
