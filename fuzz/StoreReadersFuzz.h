#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/MyBinFile.h"
#include "foundation/XmlRead.h"
#include "fuzz/FuzzRoot.h"

// The rounds of a result store's readers. The input as the store's block must either be refused
// with the store left as it was, down to the block it writes, or be taken and write a block that
// a new store reads back to the same bytes; the input as an older XML test must import into a
// store that writes and reads back alike.
//
// The input is read as "in.dat", beside which the tap-changer store looks for its curve files;
// blocks are written as "out.blk", beside which it writes none, so the rounds stay in the block.
namespace fuzz {

template <class Store>
std::string WrittenBlock(const FuzzRoot& root, Store& store) {
    CMyBinFile file;
    Require(file.OpenWrite(L"\\SDCard\\out.blk", nullptr));
    Require(store.Store(file));
    file.Close();
    return root.Get("card/out.blk");
}

template <class Store>
bool ReadBlock(const FuzzRoot& root, std::string_view bytes, Store& store) {
    root.Put("card/in.dat", bytes);
    CMyBinFile file;
    Require(file.OpenRead(L"\\SDCard\\in.dat", nullptr));
    return store.Load(file);
}

// make() gives a new store of the kind.
template <class Store, class Make>
void CheckRoundTrip(const FuzzRoot& root, Store& store, Make make) {
    const std::string once = WrittenBlock(root, store);
    auto again = make();
    Require(ReadBlock(root, once, again));
    Require(WrittenBlock(root, again) == once);
}

// The input as the block of a store that holds records beforehand, so that a partial load would
// show. True when the block was taken.
template <class Store, class Make>
bool FuzzBlock(const FuzzRoot& root, std::string_view input, Store& store, Make make) {
    const std::string before = WrittenBlock(root, store);
    if (ReadBlock(root, input, store)) {
        CheckRoundTrip(root, store, make);
        return true;
    }
    Require(WrittenBlock(root, store) == before);
    return false;
}

// Both rounds for a store built without a test's context. before: a block the store holds
// beforehand.
template <class Store>
void FuzzStoreReaders(const FuzzRoot& root, std::string_view input, std::string_view before) {
    const auto make = [] { return Store(); };
    Store store;
    Require(ReadBlock(root, before, store));
    (void)FuzzBlock(root, input, store, make);

    if (XmlInit()) {
        if (g_pXmlDoc->LoadBytes(input)) {
            Store imported;
            imported.ReadXml(g_pXmlDoc->GetDocumentElement());
            CheckRoundTrip(root, imported, make);
        }
        XmlUninit();
    }
}

}  // namespace fuzz
