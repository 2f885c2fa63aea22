#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/base/Installed.h"
#include "platform/base/Result.h"

namespace plat {

enum class RegRoot { LocalMachine, CurrentUser };

// A DWORD, a string or a multi-string.
using RegValue = std::variant<uint32_t, std::wstring, std::vector<std::wstring>>;

// The board's registry: a tree of keys under two roots, each key holding named values, kept in
// a text file of our own (UTF-8):
//
//   [HKEY_LOCAL_MACHINE\Comm\ETHNETA1\Parms\TcpIp]
//   "EnableDHCP"=dword:00000001
//   "IpAddress"=multi:"192.168.1.100"
//   "BoardName"="NetDCU14"
//
// Every key gets a header line (an empty key too), followed by its values; "multi:" is followed
// by zero or more quoted texts separated by commas. Quoted texts escape \" \\ \n \r \t and any
// other control character or non-character as \u{hex}, so every text comes back exactly.
// Lines starting with ';' or '#' are comments; blanks around '=' and ',' are allowed. Keys and
// values are written in the order they were created. Comment and blank lines stay where they
// were: with the key or value line below them (and go when it is deleted), at the head of the
// file or at its end. Save writes the file only when a key or value changed since the store was
// loaded or last saved, so that a file edited by hand is not rewritten for nothing.
//
// Key paths are key names joined by '\' (L"Comm\\ETHNETA1\\Parms\\TcpIp"); the empty path is
// the root itself. A key name is not empty and holds no control character. Key and value names
// compare without regard to case and keep the spelling they were created with. Missing keys
// give ENOENT, malformed paths EINVAL. All members may be called from any thread.
class Registry {
public:
    // With an empty path the registry lives in memory only: Load and Save do nothing.
    explicit Registry(std::filesystem::path file);
    ~Registry();
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    // Replaces the tree with the file's content; a missing file is an empty registry. A file
    // that cannot be read or parsed fails (a parse error names the line) and the tree stays.
    Status Load();
    // Writes the tree atomically when it changed: a failed save leaves the old file, and the
    // change to be saved again.
    Status Save() const;

    // The file's content for the tree, and loading from it (same rules as Load).
    std::string ToText() const;
    Status LoadText(std::string_view text);

    [[nodiscard]] bool KeyExists(RegRoot root, std::wstring_view key) const;
    // Creates the key and any missing key above it; an existing key is fine.
    Status CreateKey(RegRoot root, std::wstring_view key);
    // Deletes the key with all its subkeys and values; the root itself cannot be deleted.
    Status DeleteKey(RegRoot root, std::wstring_view key);
    [[nodiscard]] Result<std::vector<std::wstring>> ListSubkeys(RegRoot root,
                                                                std::wstring_view key) const;
    [[nodiscard]] Result<std::vector<std::wstring>> ListValues(RegRoot root,
                                                               std::wstring_view key) const;

    // Nothing when the key or the value is missing, or (typed getters) of another type.
    [[nodiscard]] std::optional<RegValue> Get(RegRoot root, std::wstring_view key,
                                              std::wstring_view name) const;
    [[nodiscard]] std::optional<uint32_t> GetDword(RegRoot root, std::wstring_view key,
                                                   std::wstring_view name) const;
    [[nodiscard]] std::optional<std::wstring> GetString(RegRoot root, std::wstring_view key,
                                                        std::wstring_view name) const;
    [[nodiscard]] std::optional<std::vector<std::wstring>> GetMultiString(
        RegRoot root, std::wstring_view key, std::wstring_view name) const;

    // Create the key path as needed; a value of another type is replaced.
    Status SetDword(RegRoot root, std::wstring_view key, std::wstring_view name, uint32_t value);
    Status SetString(RegRoot root, std::wstring_view key, std::wstring_view name,
                     std::wstring_view value);
    Status SetMultiString(RegRoot root, std::wstring_view key, std::wstring_view name,
                          std::vector<std::wstring> value);
    Status DeleteValue(RegRoot root, std::wstring_view key, std::wstring_view name);

    // Creates the board's values that the program reads at start-up where they are missing;
    // values that are there, whatever their type, stay as they are.
    void SeedBoardDefaults();

    // The tree's node; defined where the tree is kept.

    struct Key;

private:
    using Roots = std::array<std::unique_ptr<Key>, 2>;

    Status Set(RegRoot root, std::wstring_view key, std::wstring_view name, RegValue value);
    Status Parse(std::string_view text, const std::string& source);
    Key& RootKey(RegRoot root) const;
    // ToText with m_mutex held.
    std::string TextLocked() const;

    std::filesystem::path m_file;
    mutable std::mutex m_mutex;
    mutable std::mutex m_saveMutex;
    Roots m_roots;
    // The comment and blank lines before the first key line and after the last line.
    std::vector<std::wstring> m_head;
    std::vector<std::wstring> m_tail;
    // A key or value changed since the last load or save.
    mutable bool m_bChanged = false;
};

// The program's registry store: the one a RegistryScope installed (the composition root's),
// else a store in memory seeded with the board's values, so that code running before start-up
// or in a test without a store of its own reads what a fresh board holds and writes nothing to
// disk.
Registry& TheRegistry();

// Installs a registry store for the lifetime of the scope (composition root, tests). Scopes nest
// and must end in reverse order; install before the threads that use the store start.
using RegistryScope = InstalledScope<Registry>;

}  // namespace plat
