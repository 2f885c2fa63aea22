#pragma once

class CDutData;
class CSetupData;
class CMeasStatus;

// What a result store formats and evaluates against: the definition and the settings of the
// test it belongs to, and, for the live stores only, the measurement status whose data-present
// flags and current taps are the live test's. A store of a test loaded beside the live one has
// no status, so listing or exporting it never touches the live test's flags.
struct CResultContext {
    const CDutData* pDut = nullptr;
    const CSetupData* pSetup = nullptr;
    CMeasStatus* pStatus = nullptr;
};
