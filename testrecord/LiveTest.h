#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/DataGlobal.h"
#include "instrument/meas/MeasStatus.h"
#include "instrument/meas/MeasSystem.h"
#include "testrecord/AppStores.h"
#include "testrecord/DutDataNames.h"
#include "testrecord/StoreIo.h"

// The live test's result stores (theLiveStore, each also by its own global's name): the results
// of the test on screen, which the applications add to and the file manager saves, loads and
// resets. Each formats with the live definition and settings (theDutData, theSetupData) and
// reports its data-present flag to theMeasStatus.

// The definition and settings the live stores format with.
[[nodiscard]] CStoreContext LiveStoreContext();

// The live test as the program builds it, the one assembly of it that the composition root,
// the tests and the benchmarks share. Built in the program's order: the user settings
// (theUserSettings), the definition (theDutData), the measurement system (theMeasSystem), the
// measurement status over the definition's names (theMeasStatus), the nine result stores (in the
// order of their globals' names) and the settings record (theSetupData), whose place the
// stores keep for formatting once it exists; destroyed in reverse.
//
// The owner gives the measurement system (the program's instrument, built in the system's place;
// a test's over a core of its own), where the status's events go, and its own global objects in
// their places among these. The tap-changer store's error sink is the owner's to give, since the
// message box lies above the test data.
class CLiveTest {
public:
    // One global object's step: constructed in the order of the steps, destroyed in reverse.
    struct Step {
        // A global's step as its own layer lists it.
        Step(const CDataGlobalStep& step)
            : name(step.name), construct(step.construct), destroy(step.destroy) {}
        Step(std::string_view stepName, std::function<void()> onConstruct,
             std::function<void()> onDestroy)
            : name(stepName), construct(std::move(onConstruct)), destroy(std::move(onDestroy)) {}

        std::string_view name;
        std::function<void()> construct;
        std::function<void()> destroy;
    };
    // The live test's own steps that the owner's may follow: the program puts its file manager
    // after the definition and its language table after the measurement system.
    enum class After { DutData, MeasSystem, MeasStatus };
    // The owner's step, built right after the live test's step it names (several after the same
    // one in their order) and destroyed in reverse.
    struct OwnStep {
        After after;
        Step step;
    };
    enum class Stage { Built, Destroying };
    struct Seams {
        // Gives the measurement system in its place of the start-up; it lives until endSystem,
        // which runs in its place of the end (none: the system is the owner's to end).
        std::function<CMeasSystem&()> buildSystem;
        std::function<void()> endSystem;
        // Where the measurement status's events go.
        CMeasStatus::Broadcast broadcast;
        std::vector<OwnStep> own;
        // Called with each step's name right after it is built and right before it is destroyed.
        std::function<void(std::string_view name, Stage stage)> trace;
    };

    explicit CLiveTest(Seams seams);
    ~CLiveTest();
    CLiveTest(const CLiveTest&) = delete;
    CLiveTest& operator=(const CLiveTest&) = delete;

    // The names of the steps in their order, the owner's among them.
    [[nodiscard]] static std::vector<std::string_view> StepNames(std::span<const OwnStep> own);

private:
    // The steps with the owner's among them; the live test's own act on `self`, which may be
    // null where only the names are read.
    [[nodiscard]] static std::vector<Step> Steps(CLiveTest* self, std::span<const OwnStep> own);
    void BuildSystem();
    void EndSystem();
    void OpenStatus();
    void CloseStatus();
    // The built steps in reverse.
    void Unwind();

    Seams m_seams;
    std::optional<CDutDataNames> m_names;
    std::optional<CMeasStatus> m_status;
    const std::vector<Step> m_steps;
    size_t m_nBuilt = 0;
};
