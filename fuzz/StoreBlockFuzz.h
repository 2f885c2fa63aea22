#pragma once

#include <string>
#include <string_view>

#include "foundation/MyBinFile.h"
#include "fuzz/FuzzRoot.h"
#include "testrecord/DutData.h"
#include "testrecord/SetupData.h"
#include "testrecord/StoreIo.h"

// One input for a store's block reader: a refused block must leave the store as it was, an
// accepted one must hold no more records than the store's capacity and write a block that
// reads back to the same bytes.
namespace fuzz {

template <class Store>
class StoreBlockFuzz {
public:
    explicit StoreBlockFuzz(std::string_view name) : m_root(name) {}

    void Run(std::string_view input, int capacity) const {
        // The store holds a record beforehand, so that a partial load would show.
        Store store(m_context, nullptr);
        store.GetRecord(0).Time = 1;
        const std::string beforeBytes = Written(store);
        if (!ReadFrom(input, store)) {
            Require(Written(store) == beforeBytes);
            return;
        }
        Require(store.GetCount() <= capacity);
        const std::string once = Written(store);
        Store again(m_context, nullptr);
        Require(ReadFrom(once, again));
        Require(Written(again) == once);
    }

private:
    std::string Written(const Store& store) const {
        CMyBinFile file;
        Require(file.OpenWrite(L"\\SDCard\\out.dat", nullptr));
        Require(store.Store(file));
        file.Close();
        return m_root.Get("card/out.dat");
    }

    bool ReadFrom(std::string_view bytes, Store& store) const {
        m_root.Put("card/in.dat", bytes);
        CMyBinFile file;
        Require(file.OpenRead(L"\\SDCard\\in.dat", nullptr));
        return store.Load(file);
    }

    FuzzRoot m_root;
    CDutData m_dut;
    CSetupData m_setup;
    CStoreContext m_context{m_dut, m_setup};
};

}  // namespace fuzz
