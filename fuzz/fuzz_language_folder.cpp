#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/LangTable.h"
#include "fuzz/FuzzRoot.h"
#include "platform/base/NoCase.h"
#include "platform/base/TextCodec.h"

// Input: the Languages folder as a USB stick's update leaves it, and the language code the user
// settings name. The first line is the code; the rest, cut at each "#$#$", are the files of three
// languages and, fourth, a backup already lying beside the first. Loading by code reads only a
// language file of the folder; the scan lists language files only; converting gives each listed
// file the name it was given and keeps the old one as its backup, except where a backup other
// than the file's own bytes is already there: that file, and all listed after it, stay as they
// were. A backup holding the file's very bytes is what a conversion cut short leaves; it is
// taken up again.

namespace {

using fuzz::FuzzRoot;
using fuzz::Require;

constexpr std::array<std::wstring_view, 3> kCodes{L"DE", L"fr", L"ZZ"};
constexpr std::string_view kSeparator = "#$#$";
constexpr size_t kMaxCodeBytes = 16;

struct Folder {
    std::string code;
    std::vector<std::string> files;
    std::optional<std::string> backup;
};

Folder Split(std::string_view input) {
    Folder folder;
    const size_t lineEnd = std::min(input.find('\n'), kMaxCodeBytes);
    folder.code = std::string(input.substr(0, lineEnd));
    input.remove_prefix(std::min(input.size(), lineEnd + 1));
    while (folder.files.size() < kCodes.size() + 1) {
        const size_t end = input.find(kSeparator);
        folder.files.emplace_back(input.substr(0, end));
        if (end == std::string_view::npos) {
            break;
        }
        input.remove_prefix(end + kSeparator.size());
    }
    if (folder.files.size() > kCodes.size()) {
        folder.backup = folder.files.back();
        folder.files.pop_back();
    }
    return folder;
}

std::string HostName(size_t i, std::string_view ending = ".lan") {
    return "program/Languages/testset_" + plat::EncodeUtf8(kCodes[i]) + std::string(ending);
}

std::wstring DevicePath(std::wstring_view fileName) {
    return GetLanguagesFolder() + L'\\' + std::wstring(fileName);
}

std::optional<size_t> IndexOfFile(std::wstring_view fileName, size_t files) {
    for (size_t i = 0; i < files; ++i) {
        if (fileName == GetLanguageFileName(kCodes[i])) {
            return i;
        }
    }
    return std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const FuzzRoot root("fuzz-language-folder");
    const Folder folder = Split(std::string_view(reinterpret_cast<const char*>(data), size));
    root.Renew("program/Languages");
    // A folder with a language file's name is no language file.
    root.Renew("program/Languages/testset_DIR.lan");
    for (size_t i = 0; i < folder.files.size(); ++i) {
        root.Put(HostName(i), folder.files[i]);
    }
    if (folder.backup) {
        root.Put(HostName(0, ".bak"), *folder.backup);
    }

    CLangTable table;
    const std::wstring code = plat::DecodeUtf8(folder.code);
    if (table.LoadLanguageFile(code)) {
        bool named = false;
        for (size_t i = 0; i < folder.files.size(); ++i) {
            named = named ||
                    (plat::EqualsNoCase(code, kCodes[i]) && plat::HasUtf16LeBom(folder.files[i]));
        }
        Require(named);
    } else {
        Require(table.GetEntryCount() == 0);
    }
    for (size_t i = 0; i < folder.files.size(); ++i) {
        Require(table.LoadLanguageFile(kCodes[i]) == plat::HasUtf16LeBom(folder.files[i]));
        const std::wstring name =
            CLangTable::ReadLanguageName(DevicePath(GetLanguageFileName(kCodes[i])));
        Require(name.find_first_of(L"\r\n") == std::wstring::npos);
    }

    table.ScanOldLanguageFiles();
    const std::vector<COldLangFile> listed(table.GetOldFiles().begin(), table.GetOldFiles().end());
    std::vector<size_t> order;
    for (size_t k = 0; k < listed.size(); ++k) {
        const std::optional<size_t> i = IndexOfFile(listed[k].m_strFileName, folder.files.size());
        Require(i.has_value() && plat::HasUtf16LeBom(folder.files[*i]));
        Require(listed[k].m_strLanguage == CLangTable::LanguageNameOfFile(listed[k].m_strFileName));
        Require(table.SetOldFileLanguage(k, L"Language " + std::to_wstring(k)));
        order.push_back(*i);
    }
    Require(!table.SetOldFileLanguage(listed.size(), L"none"));

    const bool converted = table.ConvertAll();
    Require(table.GetOldFiles().empty());
    bool failed = false;
    for (size_t k = 0; k < order.size(); ++k) {
        const size_t i = order[k];
        const std::string now = root.Get(HostName(i));
        failed = failed || (i == 0 && folder.backup && *folder.backup != folder.files[0]);
        if (failed) {
            Require(now == folder.files[i]);
            continue;
        }
        Require(root.Get(HostName(i, ".bak")) == folder.files[i]);
        Require(CLangTable::ReadLanguageName(DevicePath(listed[k].m_strFileName)) ==
                L"Language " + std::to_wstring(k));
        Require(table.LoadLanguageFile(kCodes[i]));
    }
    Require(converted == !failed);
    if (folder.backup) {
        Require(root.Get(HostName(0, ".bak")) == *folder.backup);
    }

    table.ScanOldLanguageFiles();
    for (const COldLangFile& old : table.GetOldFiles()) {
        const std::optional<size_t> i = IndexOfFile(old.m_strFileName, folder.files.size());
        Require(i.has_value() && failed);
    }
    return 0;
}
