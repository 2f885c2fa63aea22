#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/KeyValueFile.h"
#include "platform/base/DataRoot.h"
#include "platform/base/Files.h"

// Input: the whole key=value file. It must load and lookups must answer. What a save writes must
// load and save to the same bytes again (a key of blanks alone is written as "=value" and
// dropped at the next load, so the fixed point is reached after one more round); saving syncs
// the disk several times, so only inputs whose size is a multiple of 8 take that round trip.

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

constexpr const wchar_t* kPath = L"\\Program\\in.cfg";

// A data root in a folder of its own for the whole run, removed at exit.
class FuzzRoot {
public:
    FuzzRoot() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern =
            std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/fuzz-key-value-XXXXXX";
        Require(mkdtemp(pattern.data()) != nullptr);
        m_folder = pattern;
        m_root.emplace(m_folder);
        Require(m_root->Prepare().ok());
        m_scope.emplace(*m_root);
    }
    ~FuzzRoot() {
        m_scope.reset();
        (void)plat::RemoveTree(m_folder);
    }

    std::filesystem::path File() const { return m_folder / "program" / "in.cfg"; }

    void Put(std::string_view bytes) const {
        // A new file each time: emptying the old one makes ext4 write it out at every close.
        std::filesystem::remove(File());
        std::ofstream out(File(), std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        Require(out.good());
    }

    std::string Get() const {
        std::ifstream in(File(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    std::filesystem::path m_folder;
    std::optional<plat::DataRoot> m_root;
    std::optional<plat::DataRootScope> m_scope;
};

std::string SaveAndLoad(const FuzzRoot& root, CKeyValueFile& file) {
    Require(file.Save(KeyValueEncoding::Unicode));
    const std::string saved = root.Get();
    Require(file.Load());
    return saved;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const FuzzRoot root;
    root.Put(std::string_view(reinterpret_cast<const char*>(data), size));

    CKeyValueFile file(kPath);
    Require(file.Load());
    for (const wchar_t* key : {L"Sound", L"Language", L"a", L""}) {
        std::wstring text = L"default";
        int number = 0;
        bool flag = false;
        const bool found = file.GetString(key, text);
        Require(file.GetInt(key, number) == found);
        Require(file.GetBool(key, flag) == found);
        Require(found || text == L"default");
    }

    if (size % 8 != 0) {
        return 0;
    }
    (void)SaveAndLoad(root, file);
    const std::string second = SaveAndLoad(root, file);
    Require(SaveAndLoad(root, file) == second);

    Require(file.Save(KeyValueEncoding::Ansi));
    Require(file.Load());
    return 0;
}
