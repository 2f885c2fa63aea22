#pragma once

#include <span>

#include "foundation/DataGlobal.h"
#include "testrecord/MeasDataDem.h"
#include "testrecord/MeasDataHR.h"
#include "testrecord/MeasDataMB.h"
#include "testrecord/MeasDataRes.h"
#include "testrecord/MeasDataRis.h"
#include "testrecord/MeasDataSCI.h"
#include "testrecord/MeasDataTC.h"
#include "testrecord/MeasDataTR.h"
#include "testrecord/MeasDataVGD.h"
#include "testrecord/StoreIo.h"

// The live test's result stores: the results of the test on screen, which the applications add
// to and the file manager saves, loads and resets. Each formats with the live definition and
// settings (theDutData, theSetupData) and reports its data-present flag to theMeasStatus.
extern CDataGlobal<CMeasDataDem> theMeasDataDem;
extern CDataGlobal<CMeasDataHR> theMeasDataHR;
extern CDataGlobal<CMeasDataMB> theMeasDataMB;
extern CDataGlobal<CMeasDataRes> theMeasDataRes;
extern CDataGlobal<CMeasDataRis> theMeasDataRis;
extern CDataGlobal<CMeasDataSCI> theMeasDataSCI;
extern CDataGlobal<CMeasDataTC> theMeasDataTC;
extern CDataGlobal<CMeasDataTR> theMeasDataTR;
extern CDataGlobal<CMeasDataVGD> theMeasDataVGD;

// The stores' steps of the start-up, in their order: Dem, HR, MB, Res, Ris, SCI, TC, TR, VGD.
// They run after theDutData and theMeasStatus, and before theSetupData, whose place the stores
// keep for formatting once it exists. The tap-changer store takes its mean temperature from the
// live probe table of theMeasStatus and the sensors theSetupData enables; its error sink is the
// program's to give, since the message box lies above the test data.
[[nodiscard]] std::span<const CDataGlobalStep> LiveStoreSteps();

// The definition and settings the live stores format with.
[[nodiscard]] CStoreContext LiveStoreContext();
