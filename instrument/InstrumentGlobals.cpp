/*
 * Defines the two shared instrument objects, constant-initialised before dynamic initialisation
 * begins.
 */
#include "instrument/InstrumentGlobals.h"

constinit CDataGlobal<CMeasSystem> theMeasSystem;
constinit CDataGlobal<CMeasStatus> theMeasStatus;
