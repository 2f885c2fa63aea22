#pragma once

#include <string_view>

#include "fuzz/FuzzRoot.h"
#include "fuzz/StoreReadersFuzz.h"
#include "testrecord/DutData.h"
#include "testrecord/SetupData.h"
#include "testrecord/StoreIo.h"

// One input for the block reader of a store built with a test's context (FuzzBlock): what it
// takes holds no more records than the store's capacity.
namespace fuzz {

template <class Store>
class StoreBlockFuzz {
public:
    explicit StoreBlockFuzz(std::string_view name) : m_root(name) {}

    void Run(std::string_view input, int capacity) const {
        Store store(m_context, nullptr);
        store.GetRecord(0).Time = 1;
        if (FuzzBlock(m_root, input, store, [this] { return Store(m_context, nullptr); })) {
            Require(store.GetCount() <= capacity);
        }
    }

private:
    FuzzRoot m_root;
    CDutData m_dut;
    CSetupData m_setup;
    CStoreContext m_context{m_dut, m_setup};
};

}  // namespace fuzz
