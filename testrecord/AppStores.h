#pragma once

// Every application's result store, each bound to its application id (testrecord/AppStore.h):
// what reaches the stores by id includes this, so that a new store is one line here.
#include "testrecord/AppStore.h"
#include "testrecord/MeasDataDem.h"
#include "testrecord/MeasDataHR.h"
#include "testrecord/MeasDataMB.h"
#include "testrecord/MeasDataRes.h"
#include "testrecord/MeasDataRis.h"
#include "testrecord/MeasDataSCI.h"
#include "testrecord/MeasDataTC.h"
#include "testrecord/MeasDataTR.h"
#include "testrecord/MeasDataVGD.h"
