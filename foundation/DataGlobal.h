#pragma once

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <span>
#include <string_view>
#include <utility>

// One of the program's global objects (the settings record, the measurement system, the
// language table, ...), reached by its global name: theSetupData->GetVoltage(). It exists only
// between the composition root's construction step and its destruction step, so no static
// initialisation order decides whether it exists; the global itself is constant-initialised
// empty. Using it while it does not exist is a programming error and ends the program.
//
// The global either holds its object (Construct: built in place, at an address that is the
// same for the whole run, as a global's is) or refers to an object another owner keeps (Refer:
// the measurement system is a part of the instrument assembly). Objects built before it may
// keep a reference to its place (Place) and use it once it exists: the live result stores are
// built before the settings record they format with.
//
// Construct, Refer and Destroy run on the thread that builds the root, before the threads that
// use the object start or while they leave it alone; reading the global is safe from any thread.
template <class T>
class CDataGlobal {
public:
    constexpr CDataGlobal() = default;
    CDataGlobal(const CDataGlobal&) = delete;
    CDataGlobal& operator=(const CDataGlobal&) = delete;

    template <class... Args>
    T& Construct(Args&&... args) {
        if (IsConstructed()) {
            std::abort();
        }
        T* object = std::construct_at(Storage(), std::forward<Args>(args)...);
        m_bOwned = true;
        m_pObject.store(object, std::memory_order_release);
        return *object;
    }
    void Refer(T& object) {
        if (IsConstructed()) {
            std::abort();
        }
        m_pObject.store(&object, std::memory_order_release);
    }
    // An own object is destroyed; one referred to stays with its owner.
    void Destroy() {
        m_pObject.store(nullptr, std::memory_order_release);
        if (m_bOwned) {
            m_bOwned = false;
            std::destroy_at(std::launder(Storage()));
        }
    }
    [[nodiscard]] bool IsConstructed() const {
        return m_pObject.load(std::memory_order_acquire) != nullptr;
    }

    // Where Construct builds the object.
    [[nodiscard]] T& Place() { return *Storage(); }

    [[nodiscard]] T& operator*() const { return Get(); }
    [[nodiscard]] T* operator->() const { return &Get(); }

private:
    template <class U>
    friend class CDataGlobalScope;

    [[nodiscard]] T& Get() const {
        T* object = m_pObject.load(std::memory_order_acquire);
        if (object == nullptr) {
            std::abort();
        }
        return *object;
    }
    [[nodiscard]] T* Storage() { return reinterpret_cast<T*>(m_storage); }

    alignas(T) std::byte m_storage[sizeof(T)]{};
    bool m_bOwned = false;
    std::atomic<T*> m_pObject{nullptr};
};

// Makes a global refer to a test's own object for the lifetime of the scope, then restores
// what it referred to before. Scopes nest, end in reverse order and end before the global's
// Destroy.
template <class T>
class CDataGlobalScope {
public:
    CDataGlobalScope(CDataGlobal<T>& global, T& object)
        : m_global(global),
          m_pPrevious(global.m_pObject.exchange(&object, std::memory_order_acq_rel)) {}
    ~CDataGlobalScope() { m_global.m_pObject.store(m_pPrevious, std::memory_order_release); }
    CDataGlobalScope(const CDataGlobalScope&) = delete;
    CDataGlobalScope& operator=(const CDataGlobalScope&) = delete;

private:
    CDataGlobal<T>& m_global;
    T* m_pPrevious;
};

// One global's step of the start-up: it is constructed in the order of the steps and destroyed
// in reverse.
struct CDataGlobalStep {
    std::string_view name;
    void (*construct)();
    void (*destroy)();
};

// The step of a global whose object needs nothing to be built.
template <auto& global>
constexpr CDataGlobalStep DataGlobalStep(std::string_view name) {
    return {name, [] { global.Construct(); }, [] { global.Destroy(); }};
}

inline void ConstructDataGlobalSteps(std::span<const CDataGlobalStep> steps) {
    for (const CDataGlobalStep& step : steps) {
        step.construct();
    }
}

inline void DestroyDataGlobalSteps(std::span<const CDataGlobalStep> steps) {
    for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
        step->destroy();
    }
}
