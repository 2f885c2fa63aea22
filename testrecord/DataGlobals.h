#pragma once

#include <cstdlib>
#include <optional>
#include <span>
#include <string_view>

#include "testrecord/DutData.h"
#include "testrecord/SetupData.h"
#include "testrecord/UserSettings.h"

// One data object that lives from start-up to exit. The composition root constructs and
// destroys it explicitly (ConstructDataGlobals), so no static initialisation order decides
// whether it exists; it is constant-initialised empty. Using it while it does not exist is a
// programming error and ends the program.
template <class T>
class CDataGlobal {
public:
    constexpr CDataGlobal() = default;
    CDataGlobal(const CDataGlobal&) = delete;
    CDataGlobal& operator=(const CDataGlobal&) = delete;

    void Construct() { m_object.emplace(); }
    void Destroy() { m_object.reset(); }
    [[nodiscard]] bool IsConstructed() const { return m_object.has_value(); }

    [[nodiscard]] T& operator*() { return Get(); }
    [[nodiscard]] const T& operator*() const { return Get(); }
    [[nodiscard]] T* operator->() { return &Get(); }
    [[nodiscard]] const T* operator->() const { return &Get(); }

private:
    [[nodiscard]] T& Get() {
        if (!m_object) {
            std::abort();
        }
        return *m_object;
    }
    [[nodiscard]] const T& Get() const {
        if (!m_object) {
            std::abort();
        }
        return *m_object;
    }

    std::optional<T> m_object;
};

extern CDataGlobal<CUserSettings> theUserSettings;
extern CDataGlobal<CDutData> theDutData;
extern CDataGlobal<CSetupData> theSetupData;

// The active application id (0..8), -1 until the first selection. Written by the main dialog on
// the user-interface thread, read by the settings record for the connection as measured.
extern int g_nActiveApp;

// One data global in the order of start-up.
struct CDataGlobalStep {
    std::string_view name;
    void (*construct)();
    void (*destroy)();
};

// The data globals in the order they are constructed: the user settings, the definition, the
// settings record. The result stores belong between the definition and the settings record;
// they clear their data-present flags in the measurement status, so the root constructs the
// measurement status before these steps.
[[nodiscard]] std::span<const CDataGlobalStep> DataGlobalSteps();

// Constructs every data global in that order; DestroyDataGlobals destroys them in reverse.
void ConstructDataGlobals();
void DestroyDataGlobals();
