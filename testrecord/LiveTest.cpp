#include "testrecord/LiveTest.h"

#include "instrument/InstrumentGlobals.h"
#include "testrecord/DataGlobals.h"

constinit CDataGlobal<CMeasDataDem> theMeasDataDem;
constinit CDataGlobal<CMeasDataHR> theMeasDataHR;
constinit CDataGlobal<CMeasDataMB> theMeasDataMB;
constinit CDataGlobal<CMeasDataRes> theMeasDataRes;
constinit CDataGlobal<CMeasDataRis> theMeasDataRis;
constinit CDataGlobal<CMeasDataSCI> theMeasDataSCI;
constinit CDataGlobal<CMeasDataTC> theMeasDataTC;
constinit CDataGlobal<CMeasDataTR> theMeasDataTR;
constinit CDataGlobal<CMeasDataVGD> theMeasDataVGD;

namespace {

// A store that formats without the test's context.
template <auto& global>
constexpr CDataGlobalStep StatusStoreStep(std::string_view name) {
    return {name, [] { global.Construct(&*theMeasStatus); }, [] { global.Destroy(); }};
}

template <auto& global>
constexpr CDataGlobalStep ContextStoreStep(std::string_view name) {
    return {name, [] { global.Construct(LiveStoreContext(), &*theMeasStatus); },
            [] { global.Destroy(); }};
}

void ConstructTapChangerStore() {
    CMeasDataTC& store = theMeasDataTC.Construct(LiveStoreContext(), &*theMeasStatus);
    store.SetMeanTemperatureSource([](ProbeValues* pReadings, float* pManual) {
        return CMeasDataRes::ComputeMeanTemperature(*theSetupData, theMeasStatus->GetProbe(),
                                                    pReadings, pManual);
    });
}

constexpr CDataGlobalStep kSteps[] = {
    StatusStoreStep<theMeasDataDem>("theMeasDataDem"),
    StatusStoreStep<theMeasDataHR>("theMeasDataHR"),
    ContextStoreStep<theMeasDataMB>("theMeasDataMB"),
    StatusStoreStep<theMeasDataRes>("theMeasDataRes"),
    StatusStoreStep<theMeasDataRis>("theMeasDataRis"),
    ContextStoreStep<theMeasDataSCI>("theMeasDataSCI"),
    {"theMeasDataTC", ConstructTapChangerStore, [] { theMeasDataTC.Destroy(); }},
    ContextStoreStep<theMeasDataTR>("theMeasDataTR"),
    ContextStoreStep<theMeasDataVGD>("theMeasDataVGD"),
};

}  // namespace

std::span<const CDataGlobalStep> LiveStoreSteps() {
    return kSteps;
}

CStoreContext LiveStoreContext() {
    return {*theDutData, theSetupData.Place()};
}
