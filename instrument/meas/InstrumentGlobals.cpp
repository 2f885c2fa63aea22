/*
 * Defines both globals with constant initialisation, ahead of any dynamic initialiser.
 */
#include "instrument/meas/InstrumentGlobals.h"

constinit CDataGlobal<CMeasSystem> theMeasSystem;
constinit CDataGlobal<CMeasStatus> theMeasStatus;
