#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/MyBinFile.h"
#include "foundation/XmlRead.h"
#include "fuzz/FuzzRoot.h"

// One round of a result store's readers: the input as the store's block, which must either be
// refused with the store left as it was or write a block that reads back to the same bytes;
// and the input as an older XML test, whose import must give a store that writes and reads back.
namespace fuzz {

template <class Store>
std::string WrittenBlock(const FuzzRoot& root, const Store& store) {
    CMyBinFile file;
    Require(file.OpenWrite(L"\\SDCard\\out.dat", nullptr));
    Require(store.Store(file));
    file.Close();
    return root.Get("card/out.dat");
}

template <class Store>
bool ReadBlock(const FuzzRoot& root, std::string_view bytes, Store& store) {
    root.Put("card/in.dat", bytes);
    CMyBinFile file;
    Require(file.OpenRead(L"\\SDCard\\in.dat", nullptr));
    return store.Load(file);
}

template <class Store>
void CheckRoundTrip(const FuzzRoot& root, const Store& store) {
    const std::string once = WrittenBlock(root, store);
    Store again;
    Require(ReadBlock(root, once, again));
    Require(WrittenBlock(root, again) == once);
}

// before: a block the store holds beforehand, so that a partial load would show.
template <class Store>
void FuzzStoreReaders(const FuzzRoot& root, std::string_view input, std::string_view before) {
    Store store;
    Require(ReadBlock(root, before, store));
    const std::string beforeBytes = WrittenBlock(root, store);
    if (ReadBlock(root, input, store)) {
        CheckRoundTrip(root, store);
    } else {
        Require(WrittenBlock(root, store) == beforeBytes);
    }

    if (XmlInit()) {
        if (g_pXmlDoc->LoadBytes(input)) {
            Store imported;
            imported.ReadXml(g_pXmlDoc->GetDocumentElement());
            CheckRoundTrip(root, imported);
        }
        XmlUninit();
    }
}

}  // namespace fuzz
