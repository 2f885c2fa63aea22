/*
 * Builds and tears down the global objects of a live test from one ordered list of steps. The
 * constructor runs the steps forwards and counts those finished; Unwind runs the counted ones
 * backwards, both at the normal end and after a failed start. Steps merges the owner's steps into
 * the list at the places they name. The result stores come before the settings record, so they are
 * given its place rather than the finished object.
 */
#include "testrecord/LiveTest.h"

#include <algorithm>
#include <array>
#include <utility>

#include "instrument/meas/InstrumentGlobals.h"
#include "testrecord/DataGlobals.h"

namespace {

template <int app>
void ConstructLiveStore() {
    using Store = AppStoreOf<app>;
    Store& store = BuildStore<Store>(
        [](const auto&... args) -> Store& { return theLiveStore<app>.Construct(args...); },
        LiveStoreContext(), &*theMeasStatus);
    // The tap-changer store takes its mean temperature from the live probe table of
    // theMeasStatus and the sensors theSetupData enables.
    if constexpr (requires { store.SetMeanTemperatureSource({}); }) {
        // The readings and settings are fetched at each call. That matters because theSetupData is
        // built after the stores, so this must not be called until every step has run.
        store.SetMeanTemperatureSource([](ProbeValues* pReadings, float* pManual) {
            return CMeasDataRes::ComputeMeanTemperature(*theSetupData, theMeasStatus->GetProbe(),
                                                        pReadings, pManual);
        });
    }
}

template <int app>
constexpr CDataGlobalStep LiveStoreStep() {
    return {CAppStore<app>::global, ConstructLiveStore<app>, [] { theLiveStore<app>.Destroy(); }};
}

// In the order of the globals' names, the order the start-up has always had.
template <int... apps>
constexpr std::array<CDataGlobalStep, APP_COUNT> StoreSteps(std::integer_sequence<int, apps...>) {
    std::array<CDataGlobalStep, APP_COUNT> steps{LiveStoreStep<apps>()...};
    // Sorting by name makes the build order independent of the application ids.
    std::ranges::sort(steps, {}, &CDataGlobalStep::name);
    return steps;
}

constexpr std::array<CDataGlobalStep, APP_COUNT> kStoreSteps = StoreSteps(AppIdSequence{});

}  // namespace

CStoreContext LiveStoreContext() {
    return {*theDutData, theSetupData.Place()};
}

// m_steps is made from the member m_seams, as the parameter has been moved from by then; m_seams
// must therefore stay declared before m_steps.
CLiveTest::CLiveTest(Seams seams) : m_seams(std::move(seams)), m_steps(Steps(this, m_seams.own)) {
    try {
        for (const Step& step : m_steps) {
            step.construct();
            // A step counts only once its construct has returned, so a step that throws is not
            // destroyed, but one whose trace call throws is. The catch is needed because the
            // destructor does not run for an object whose constructor failed.
            ++m_nBuilt;
            if (m_seams.trace) {
                m_seams.trace(step.name, Stage::Built);
            }
        }
    } catch (...) {
        Unwind();
        throw;
    }
}

CLiveTest::~CLiveTest() {
    Unwind();
}

void CLiveTest::Unwind() {
    while (m_nBuilt > 0) {
        const Step& step = m_steps[--m_nBuilt];
        if (m_seams.trace) {
            m_seams.trace(step.name, Stage::Destroying);
        }
        step.destroy();
    }
}

std::vector<std::string_view> CLiveTest::StepNames(std::span<const OwnStep> own) {
    std::vector<std::string_view> names;
    // Null is fine here, since the steps' functions are never called, only their names read.
    for (const Step& step : Steps(nullptr, own)) {
        names.push_back(step.name);
    }
    return names;
}

std::vector<CLiveTest::Step> CLiveTest::Steps(CLiveTest* self, std::span<const OwnStep> own) {
    std::vector<Step> steps;
    const auto ownAfter = [&](After after) {
        for (const OwnStep& step : own) {
            if (step.after == after) {
                steps.push_back(step.step);
            }
        }
    };
    steps.emplace_back(kUserSettingsStep);
    steps.emplace_back(kDutDataStep);
    ownAfter(After::DutData);
    steps.emplace_back(
        "theMeasSystem", [self] { self->BuildSystem(); }, [self] { self->EndSystem(); });
    ownAfter(After::MeasSystem);
    steps.emplace_back(
        "theMeasStatus", [self] { self->OpenStatus(); }, [self] { self->CloseStatus(); });
    ownAfter(After::MeasStatus);
    steps.insert(steps.end(), std::begin(kStoreSteps), std::end(kStoreSteps));
    steps.emplace_back(kSetupDataStep);
    return steps;
}

void CLiveTest::BuildSystem() {
    theMeasSystem.Refer(m_seams.buildSystem());
}

// Nothing reaches the system through its global once its end begins.
void CLiveTest::EndSystem() {
    theMeasSystem.Destroy();
    if (m_seams.endSystem) {
        m_seams.endSystem();
    }
}

void CLiveTest::OpenStatus() {
    // The status keeps to the names and the system, so both must exist first; CloseStatus goes the
    // other way, clearing the global before the objects go.
    m_names.emplace(*theDutData);
    theMeasStatus.Refer(m_status.emplace(*theMeasSystem, *m_names, m_seams.broadcast));
}

void CLiveTest::CloseStatus() {
    theMeasStatus.Destroy();
    m_status.reset();
    m_names.reset();
}
