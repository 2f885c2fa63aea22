/*
 * Keeps two trees of registry keys with typed values in memory and reads and writes them as a
 * line-based UTF-8 text. A load builds fresh trees from the text and swaps them in once the last
 * line has parsed, so a failed load leaves the store as it was. Lookups and changes walk a tree
 * along a backslash-separated path, one subkey list per name, while holding m_mutex. Changes that
 * alter something set m_bChanged, and Save writes the file when that mark is set. Comment and
 * blank lines travel with the key or value below them, so a load and a save keep them.
 */
#include "platform/base/Registry.h"

#include <algorithm>
#include <cerrno>

#include <fmt/format.h>

#include "platform/base/Files.h"
#include "platform/base/NoCase.h"
#include "platform/base/TextCodec.h"

namespace plat {

// One key with all that lies below it. The vectors keep the order in which items were read or
// added, and the file is written in that order. Values and subkeys are found by a linear search
// without regard to case. A pointer to a subkey holds until its parent's subkeys vector grows or
// shrinks.
struct Registry::Key {
    struct Value {
        std::wstring name;
        RegValue data;
        // The comment and blank lines above the value's line in the file.
        std::vector<std::wstring> comments;
    };

    std::wstring name;
    std::vector<Value> values;
    std::vector<Key> subkeys;
    // The comment and blank lines above the key's line in the file.
    std::vector<std::wstring> comments;
};

namespace {

using Key = Registry::Key;

// The order is the index into m_roots: ReadHeader, TextLocked and RootKey each rely on it, so a
// change here must be made in all of them.
constexpr std::wstring_view kRootNames[] = {L"HKEY_LOCAL_MACHINE", L"HKEY_CURRENT_USER"};
constexpr std::wstring_view kDwordTag = L"dword:";
constexpr std::wstring_view kMultiTag = L"multi:";
constexpr wchar_t kByteOrderMark = 0xFEFF;
constexpr uint32_t kLastCodePoint = 0x10FFFF;

// Characters written as '\' and a letter in quoted texts; any other control character or
// non-character is written as \u{hex}.
struct Escape {
    wchar_t raw;
    wchar_t letter;
};
constexpr Escape kEscapes[] = {
    {L'"', L'"'}, {L'\\', L'\\'}, {L'\n', L'n'}, {L'\r', L'r'}, {L'\t', L't'},
};

// The comment at the head of a new store's file.
const std::vector<std::wstring>& NewFileHead() {
    // Each line starts with ';', so that Parse takes it for a comment and puts it back into the
    // head when the file is loaded again.
    static const std::vector<std::wstring> head = {
        L"; Registry store. A [key] line, then its values: \"name\"=dword:0000002a,",
        L"; \"name\"=\"text\" or \"name\"=multi:\"text\",\"text\". Escapes in quotes: \\\" \\\\ "
        L"\\n "
        L"\\r \\t \\u{hex}.",
    };
    return head;
}

// Covers the line feed among others. One written raw into the file would end the line in the
// middle of a name or text.
bool IsControl(uint32_t c) {
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F);
}

// The surrogates D800 to DFFF are code points but not characters of their own, and UTF-8 has no
// valid form for them.
bool IsScalarValue(uint32_t c) {
    return c <= kLastCodePoint && (c < 0xD800 || c > 0xDFFF);
}

// Key names stand unquoted in their [key] line, with no way to escape a character, so whatever
// would need escaping is refused here. Value names are quoted and have no such limit.
bool IsValidKeyName(std::wstring_view name) {
    return !name.empty() && std::none_of(name.begin(), name.end(), [](wchar_t c) {
        const auto code = static_cast<uint32_t>(c);
        return c == L'\\' || IsControl(code) || !IsScalarValue(code);
    });
}

// The names of a key path, or nothing for a malformed one; the empty path has no names.
std::optional<std::vector<std::wstring_view>> SplitKeyPath(std::wstring_view path) {
    // The names are views into path, so the text behind path must outlive the result.
    std::vector<std::wstring_view> names;
    if (path.empty()) {
        return names;
    }
    // An empty name fails the check, so a leading, trailing or doubled backslash makes the path
    // malformed. For "A\B" the first round takes "A" and leaves "B", and the second finds no
    // backslash and returns both. For "A\" the second round sees an empty name and gives nothing.
    for (;;) {
        const size_t end = path.find(L'\\');
        const std::wstring_view name = path.substr(0, end);
        if (!IsValidKeyName(name)) {
            return std::nullopt;
        }
        names.push_back(name);
        if (end == std::wstring_view::npos) {
            return names;
        }
        path.remove_prefix(end + 1);
    }
}

Error BadKeyPath(std::wstring_view path) {
    return Error{EINVAL, "registry key '" + EncodeUtf8(path) + "': not a valid key path"};
}

Error NoSuchKey(std::wstring_view path) {
    return Error{ENOENT, "registry key '" + EncodeUtf8(path) + "': no such key"};
}

// Matches a key or a value by name.
auto Named(std::wstring_view name) {
    return [name](const auto& item) { return EqualsNoCase(item.name, name); };
}

// A template so that the same search serves const and changeable trees. The result points into
// key.subkeys and is null when there is no such subkey.
template <class KeyT>
KeyT* FindSubkey(KeyT& key, std::wstring_view name) {
    auto it = std::find_if(key.subkeys.begin(), key.subkeys.end(), Named(name));
    return it == key.subkeys.end() ? nullptr : &*it;
}

// Gives an iterator rather than a pointer, so that DeleteValue can erase what it finds; the end
// iterator means there is no such value.
template <class KeyT>
auto FindValue(KeyT& key, std::wstring_view name) {
    return std::find_if(key.values.begin(), key.values.end(), Named(name));
}

// Null stands both for a malformed path and for a missing key. A caller that must tell them apart
// asks SplitKeyPath again. The empty path gives the root itself.
template <class KeyT>
KeyT* FindKey(KeyT& root, std::wstring_view path) {
    const auto names = SplitKeyPath(path);
    if (!names) {
        return nullptr;
    }
    KeyT* key = &root;
    for (std::wstring_view name : *names) {
        key = FindSubkey(*key, name);
        if (key == nullptr) {
            return nullptr;
        }
    }
    return key;
}

// `created` is set when a key had to be made.
Key& FindOrCreateKey(Key& root, const std::vector<std::wstring_view>& names, bool& created) {
    // An existing key keeps its spelling when the path names it in another case. Adding a subkey
    // may move its siblings in memory, but not the keys on the way down to it, so the reference
    // returned is good until the next change to the tree above it.
    Key* key = &root;
    for (std::wstring_view name : names) {
        Key* sub = FindSubkey(*key, name);
        if (sub == nullptr) {
            sub = &key->subkeys.emplace_back(Key{std::wstring(name), {}, {}, {}});
            created = true;
        }
        key = sub;
    }
    return *key;
}

template <class Item>
std::vector<std::wstring> NamesOf(const std::vector<Item>& items) {
    std::vector<std::wstring> names;
    names.reserve(items.size());
    for (const Item& item : items) {
        names.push_back(item.name);
    }
    return names;
}

// A value of another type counts as absent and is not converted: the text "5" read as a number
// gives nothing, not 5.
template <class T>
std::optional<T> As(std::optional<RegValue> value) {
    if (!value || !std::holds_alternative<T>(*value)) {
        return std::nullopt;
    }
    return std::get<T>(std::move(*value));
}

// --- writing the store file ---

void AppendAscii(std::wstring& out, std::string_view ascii) {
    // Widens char by char, which is right for ASCII alone; other text has to be decoded first.
    out.append(ascii.begin(), ascii.end());
}

void AppendQuoted(std::wstring& out, std::wstring_view text) {
    out += L'"';
    for (wchar_t c : text) {
        const auto code = static_cast<uint32_t>(c);
        // The table comes before the test for control characters, because line feed, carriage
        // return and tab are in both and should get their short form.
        const auto* escape = std::find_if(std::begin(kEscapes), std::end(kEscapes),
                                          [c](const Escape& e) { return e.raw == c; });
        if (escape != std::end(kEscapes)) {
            out += L'\\';
            out += escape->letter;
        } else if (IsControl(code) || !IsScalarValue(code)) {
            AppendAscii(out, fmt::format("\\u{{{:x}}}", code));
        } else {
            out += c;
        }
    }
    out += L'"';
}

void AppendValue(std::wstring& out, const RegValue& value) {
    if (const auto* dword = std::get_if<uint32_t>(&value)) {
        out += kDwordTag;
        AppendAscii(out, fmt::format("{:08x}", *dword));
    } else if (const auto* text = std::get_if<std::wstring>(&value)) {
        AppendQuoted(out, *text);
    } else {
        // What is left must be the multi-string: std::get throws for any other type, so a new
        // alternative in RegValue needs a branch of its own above. An empty list is written as the
        // bare tag, which ReadValue reads back as an empty list.
        out += kMultiTag;
        const auto& texts = std::get<std::vector<std::wstring>>(value);
        for (size_t i = 0; i < texts.size(); ++i) {
            if (i > 0) {
                out += L',';
            }
            AppendQuoted(out, texts[i]);
        }
    }
}

void AppendLines(std::wstring& out, const std::vector<std::wstring>& lines) {
    for (const std::wstring& line : lines) {
        out += line;
        out += L'\n';
    }
}

// Writes a key and then, by recursion, the keys below it. The key's values must come before its
// subkeys, since a value line belongs to the last [key] line above it.
void AppendKey(std::wstring& out, const Key& key, const std::wstring& path, bool isRoot) {
    AppendLines(out, key.comments);
    // A root without values needs no line of its own, as each subkey's line carries the full path.
    // Any other key gets its line even when empty, or it would be gone after the next load.
    if (!isRoot || !key.values.empty()) {
        out += L'[' + path + L"]\n";
        for (const Key::Value& value : key.values) {
            AppendLines(out, value.comments);
            AppendQuoted(out, value.name);
            out += L'=';
            AppendValue(out, value.data);
            out += L'\n';
        }
    }
    for (const Key& sub : key.subkeys) {
        AppendKey(out, sub, path + L'\\' + sub.name, false);
    }
}

// --- reading the store file ---

bool IsBlank(wchar_t c) {
    // The carriage return counts as a blank, so that files with CR LF line ends load; they are
    // written back with a plain line feed.
    return c == L' ' || c == L'\t' || c == L'\r';
}

std::wstring_view TrimEnd(std::wstring_view s) {
    while (!s.empty() && IsBlank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

std::wstring_view Trim(std::wstring_view s) {
    while (!s.empty() && IsBlank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && IsBlank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

std::optional<uint32_t> HexDigit(wchar_t c) {
    if (c >= L'0' && c <= L'9') {
        return c - L'0';
    }
    if (c >= L'a' && c <= L'f') {
        return c - L'a' + 10;
    }
    if (c >= L'A' && c <= L'F') {
        return c - L'A' + 10;
    }
    return std::nullopt;
}

// Reads one line of the store. Every Read* either takes what it names from the front of the
// line or fails with the reason, which the caller turns into "file:line: reason".
class LineReader {
public:
    // Keeps a view, so the line's text must outlive the reader. Mind the sense of the results:
    // ReadQuoted, ReadHex and ReadEscape return nothing on success and the reason on failure.
    explicit LineReader(std::wstring_view line) : m_rest(line) {}

    bool AtEnd() const { return m_rest.empty(); }
    bool Next(std::wstring_view token) const { return m_rest.starts_with(token); }
    // Trims the far end as well, so that AtEnd is true after it when just blanks are left.
    void SkipBlanks() { m_rest = Trim(m_rest); }
    bool Take(std::wstring_view token) {
        if (!m_rest.starts_with(token)) {
            return false;
        }
        m_rest.remove_prefix(token.size());
        return true;
    }

    // Appends to out without clearing it, so callers pass an empty string; after a failure it may
    // hold part of the text. Characters other than the quote and the backslash are taken as they
    // stand.
    std::optional<std::string> ReadQuoted(std::wstring& out) {
        if (!Take(L"\"")) {
            return "a quoted text must start with '\"'";
        }
        while (!m_rest.empty()) {
            const wchar_t c = m_rest.front();
            m_rest.remove_prefix(1);
            if (c == L'"') {
                return std::nullopt;
            }
            if (c != L'\\') {
                out += c;
                continue;
            }
            if (auto error = ReadEscape(out)) {
                return error;
            }
        }
        return "the quoted text does not end on its line";
    }

    // Takes between one and maxDigits digits, so "2a" and "0000002a" both give 42. Callers pass 8,
    // the most that fits 32 bits without overflow.
    std::optional<std::string> ReadHex(uint32_t& value, size_t maxDigits) {
        size_t digits = 0;
        value = 0;
        while (!m_rest.empty() && digits < maxDigits) {
            const auto digit = HexDigit(m_rest.front());
            if (!digit) {
                break;
            }
            value = value * 16 + *digit;
            ++digits;
            m_rest.remove_prefix(1);
        }
        if (digits == 0) {
            return "a hexadecimal number is missing";
        }
        // A further digit is an error here. Left in place, it would be reported as stray text
        // after the value, or as a missing '}'.
        if (!m_rest.empty() && HexDigit(m_rest.front())) {
            return fmt::format("more than {} hexadecimal digits", maxDigits);
        }
        return std::nullopt;
    }

private:
    std::optional<std::string> ReadEscape(std::wstring& out) {
        if (m_rest.empty()) {
            return "a '\\' ends the line";
        }
        const wchar_t letter = m_rest.front();
        m_rest.remove_prefix(1);
        const auto* escape = std::find_if(std::begin(kEscapes), std::end(kEscapes),
                                          [letter](const Escape& e) { return e.letter == letter; });
        if (escape != std::end(kEscapes)) {
            out += escape->raw;
            return std::nullopt;
        }
        if (letter != L'u') {
            return "unknown escape after '\\'";
        }
        uint32_t code = 0;
        if (!Take(L"{")) {
            return "'\\u' must be followed by '{'";
        }
        if (auto error = ReadHex(code, 8)) {
            return error;
        }
        if (!Take(L"}")) {
            return "'\\u{' must end with '}'";
        }
        // The code is not checked for being a real character, so that whatever AppendQuoted had to
        // write as a number comes back unchanged.
        out += static_cast<wchar_t>(code);
        return std::nullopt;
    }

    std::wstring_view m_rest;
};

std::optional<std::string> ReadValue(LineReader& line, RegValue& value) {
    if (line.Take(kDwordTag)) {
        uint32_t dword = 0;
        if (auto error = line.ReadHex(dword, 8)) {
            return error;
        }
        value = dword;
        return std::nullopt;
    }
    if (line.Take(kMultiTag)) {
        std::vector<std::wstring> texts;
        line.SkipBlanks();
        while (!line.AtEnd()) {
            // The comma is asked for before each text but the first, and a text must follow it. So
            // multi:"a","b" gives two texts, while multi:"a", fails in ReadQuoted.
            if (!texts.empty()) {
                if (!line.Take(L",")) {
                    return "texts of a multi-string must be separated by ','";
                }
                line.SkipBlanks();
            }
            if (auto error = line.ReadQuoted(texts.emplace_back())) {
                return error;
            }
            line.SkipBlanks();
        }
        value = std::move(texts);
        return std::nullopt;
    }
    if (!line.Next(L"\"")) {
        return "a value must be dword:, multi: or a quoted text";
    }
    std::wstring text;
    if (auto error = line.ReadQuoted(text)) {
        return error;
    }
    value = std::move(text);
    return std::nullopt;
}

// Adds one value to key. The collected comments are taken over last, once nothing can fail any
// more.
std::optional<std::string> ReadValueLine(std::wstring_view text, Key& key,
                                         std::vector<std::wstring>& comments) {
    LineReader line(text);
    Key::Value value;
    if (auto error = line.ReadQuoted(value.name)) {
        return error;
    }
    line.SkipBlanks();
    if (!line.Take(L"=")) {
        return "'=' must follow the value name";
    }
    line.SkipBlanks();
    if (auto error = ReadValue(line, value.data)) {
        return error;
    }
    line.SkipBlanks();
    if (!line.AtEnd()) {
        return "unexpected text after the value";
    }
    // The search covers the whole key, so a value repeated under a second [key] line for the same
    // key is refused too, as is one that differs just in case.
    if (FindValue(key, value.name) != key.values.end()) {
        return "the value '" + EncodeUtf8(value.name) + "' is given twice in this key";
    }
    value.comments = std::move(comments);
    // A moved-from vector has no promised content; the caller goes on collecting in this one, so
    // it must be empty.
    comments.clear();
    key.values.push_back(std::move(value));
    return std::nullopt;
}

// The caller has seen the leading '['. With the ']' checked here the text has at least two
// characters, so cutting one off each end is in range. A key that appears on two lines is found
// again and its values are merged.
std::optional<std::string> ReadHeader(std::wstring_view text, const std::array<Key*, 2>& roots,
                                      Key*& current) {
    if (!text.ends_with(L']')) {
        return "a key line must end with ']'";
    }
    text = text.substr(1, text.size() - 2);
    const size_t split = text.find(L'\\');
    const std::wstring_view rootName = text.substr(0, split);
    const auto* found =
        std::find_if(std::begin(kRootNames), std::end(kRootNames),
                     [&](std::wstring_view name) { return EqualsNoCase(name, rootName); });
    if (found == std::end(kRootNames)) {
        return "a key must start with HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER";
    }
    Key& root = *roots[found - std::begin(kRootNames)];
    const std::wstring_view path =
        split == std::wstring_view::npos ? std::wstring_view{} : text.substr(split + 1);
    const auto names = SplitKeyPath(path);
    // SplitKeyPath accepts an empty path, which is right for a bare root name. After a backslash a
    // name must follow, so a root name with just a trailing backslash is refused.
    if (!names || (split != std::wstring_view::npos && names->empty())) {
        return "'" + EncodeUtf8(path) + "' is not a valid key path";
    }
    bool created = false;
    current = &FindOrCreateKey(root, *names, created);
    return std::nullopt;
}

}  // namespace

Registry::Registry(std::filesystem::path file) : m_file(std::move(file)) {
    for (auto& root : m_roots) {
        root = std::make_unique<Key>();
    }
    m_head = NewFileHead();
}

// Defined here because destroying the trees needs the complete Key type, which this file alone
// defines.
Registry::~Registry() = default;

// Gives a changeable key even from a const store, since const covers the pointer and not the tree.
// Callers hold m_mutex, because a load swaps the trees.
Registry::Key& Registry::RootKey(RegRoot root) const {
    return *m_roots[root == RegRoot::LocalMachine ? 0 : 1];
}

Status Registry::Load() {
    if (m_file.empty()) {
        return {};
    }
    auto bytes = ReadFile(m_file);
    if (!bytes) {
        // A missing file is an empty store and not an error. Any other failure to read is
        // returned, and the trees in memory stay as they are.
        if (bytes.error().code != ENOENT) {
            return bytes.error();
        }
        Roots roots;
        for (auto& root : roots) {
            root = std::make_unique<Key>();
        }
        // Declared after roots and so released before them: the old trees, which the swap puts
        // into roots, are freed without holding up other threads.
        std::lock_guard lock(m_mutex);
        m_roots.swap(roots);
        m_head = NewFileHead();
        m_tail.clear();
        // The fresh store counts as unchanged, so no file is made until something is set.
        m_bChanged = false;
        return {};
    }
    return Parse(*bytes, m_file.string());
}

Status Registry::LoadText(std::string_view text) {
    return Parse(text, "registry text");
}

// Works on local trees without the lock and takes it for the final swap. Any bad line ends the
// load with "source:line: reason", and the present content stays.
Status Registry::Parse(std::string_view bytes, const std::string& source) {
    Roots roots;
    std::array<Key*, 2> rootKeys{};
    for (size_t i = 0; i < roots.size(); ++i) {
        roots[i] = std::make_unique<Key>();
        rootKeys[i] = roots[i].get();
    }
    std::wstring text = DecodeUtf8(bytes);
    std::wstring_view rest = text;
    // A byte order mark would hide the '[' or ';' of the first line. It is dropped and not written
    // back.
    if (rest.starts_with(kByteOrderMark)) {
        rest.remove_prefix(1);
    }
    Key* current = nullptr;
    size_t lineNumber = 0;
    // The comment and blank lines since the last key or value line: they go with the next one,
    // those before the first key with the file's head and those after the last with its tail.
    std::vector<std::wstring> comments;
    std::vector<std::wstring> head;
    while (!rest.empty()) {
        ++lineNumber;
        const size_t end = rest.find(L'\n');
        const std::wstring_view raw = rest.substr(0, end);
        const std::wstring_view line = Trim(raw);
        rest.remove_prefix(end == std::wstring_view::npos ? rest.size() : end + 1);

        if (line.empty() || line.front() == L';' || line.front() == L'#') {
            // Keeps the indentation, which the trimmed line has lost.
            comments.emplace_back(TrimEnd(raw));
            continue;
        }
        std::optional<std::string> error;
        if (line.front() == L'[') {
            if (current == nullptr) {
                // Held apart from the first key, so that these lines stay at the top of the file
                // even if that key is deleted.
                head = std::move(comments);
                comments.clear();
            }
            error = ReadHeader(line, rootKeys, current);
            if (!error) {
                // Added to what is there, since a second line for the same key may bring comments
                // of its own.
                current->comments.insert(current->comments.end(), comments.begin(), comments.end());
                comments.clear();
            }
        } else if (current == nullptr) {
            error = "a value before the first [key] line";
        } else {
            error = ReadValueLine(line, *current, comments);
        }
        if (error) {
            return Error{EINVAL, fmt::format("{}:{}: {}", source, lineNumber, *error)};
        }
    }
    // Without any [key] line the comments all go to the head, so that keys added later are written
    // below them.
    if (current == nullptr) {
        head = std::move(comments);
        comments.clear();
    }
    std::lock_guard lock(m_mutex);
    m_roots.swap(roots);
    m_head = std::move(head);
    m_tail = std::move(comments);
    m_bChanged = false;
    return {};
}

std::string Registry::ToText() const {
    std::lock_guard lock(m_mutex);
    return TextLocked();
}

std::string Registry::TextLocked() const {
    std::wstring out;
    AppendLines(out, m_head);
    for (size_t i = 0; i < m_roots.size(); ++i) {
        AppendKey(out, *m_roots[i], std::wstring(kRootNames[i]), true);
    }
    AppendLines(out, m_tail);
    return EncodeUtf8(out);
}

Status Registry::Save() const {
    if (m_file.empty()) {
        return {};
    }
    // One save at a time, so that an older tree cannot land after a newer one.
    std::lock_guard saving(m_saveMutex);
    std::string text;
    {
        std::lock_guard lock(m_mutex);
        if (!m_bChanged) {
            return {};
        }
        text = TextLocked();
        // Cleared before the write, not after it: a change made while the file is being written
        // sets the mark again and is picked up by the next save. The write runs without m_mutex,
        // so readers need not wait for the disk.
        m_bChanged = false;
    }
    Status status = WriteFileAtomic(m_file, text);
    if (!status) {
        std::lock_guard lock(m_mutex);
        m_bChanged = true;
    }
    return status;
}

bool Registry::KeyExists(RegRoot root, std::wstring_view key) const {
    std::lock_guard lock(m_mutex);
    return FindKey(RootKey(root), key) != nullptr;
}

Status Registry::CreateKey(RegRoot root, std::wstring_view key) {
    const auto names = SplitKeyPath(key);
    if (!names) {
        return BadKeyPath(key);
    }
    std::lock_guard lock(m_mutex);
    bool created = false;
    FindOrCreateKey(RootKey(root), *names, created);
    // Creating a key that exists succeeds and leaves the mark alone, so it causes no write.
    m_bChanged = m_bChanged || created;
    return {};
}

Status Registry::DeleteKey(RegRoot root, std::wstring_view key) {
    const auto names = SplitKeyPath(key);
    // The empty path names a root, which cannot be deleted.
    if (!names || names->empty()) {
        return BadKeyPath(key);
    }
    std::lock_guard lock(m_mutex);
    Key* parent = &RootKey(root);
    // Stops one name short, at the parent: for A\B\C it goes through A and B, and the erase below
    // then removes C with everything under it.
    for (size_t i = 0; i + 1 < names->size() && parent != nullptr; ++i) {
        parent = FindSubkey(*parent, (*names)[i]);
    }
    if (parent == nullptr) {
        return NoSuchKey(key);
    }
    if (std::erase_if(parent->subkeys, Named(names->back())) == 0) {
        return NoSuchKey(key);
    }
    m_bChanged = true;
    return {};
}

Result<std::vector<std::wstring>> Registry::ListSubkeys(RegRoot root, std::wstring_view key) const {
    std::lock_guard lock(m_mutex);
    const Key* found = FindKey(RootKey(root), key);
    if (found == nullptr) {
        // FindKey gives null for both cases, so the path is split again to tell a malformed one
        // from a missing key.
        return SplitKeyPath(key) ? NoSuchKey(key) : BadKeyPath(key);
    }
    return NamesOf(found->subkeys);
}

Result<std::vector<std::wstring>> Registry::ListValues(RegRoot root, std::wstring_view key) const {
    std::lock_guard lock(m_mutex);
    const Key* found = FindKey(RootKey(root), key);
    if (found == nullptr) {
        return SplitKeyPath(key) ? NoSuchKey(key) : BadKeyPath(key);
    }
    return NamesOf(found->values);
}

// Returns a copy made under the lock, so later changes do not touch it. A malformed path, a
// missing key and a missing value all give nothing.
std::optional<RegValue> Registry::Get(RegRoot root, std::wstring_view key,
                                      std::wstring_view name) const {
    std::lock_guard lock(m_mutex);
    const Key* found = FindKey(RootKey(root), key);
    if (found == nullptr) {
        return std::nullopt;
    }
    const auto value = FindValue(*found, name);
    if (value == found->values.end()) {
        return std::nullopt;
    }
    return value->data;
}

std::optional<uint32_t> Registry::GetDword(RegRoot root, std::wstring_view key,
                                           std::wstring_view name) const {
    return As<uint32_t>(Get(root, key, name));
}

std::optional<std::wstring> Registry::GetString(RegRoot root, std::wstring_view key,
                                                std::wstring_view name) const {
    return As<std::wstring>(Get(root, key, name));
}

std::optional<std::vector<std::wstring>> Registry::GetMultiString(RegRoot root,
                                                                  std::wstring_view key,
                                                                  std::wstring_view name) const {
    return As<std::vector<std::wstring>>(Get(root, key, name));
}

Status Registry::SetDword(RegRoot root, std::wstring_view key, std::wstring_view name,
                          uint32_t value) {
    return Set(root, key, name, value);
}

Status Registry::SetString(RegRoot root, std::wstring_view key, std::wstring_view name,
                           std::wstring_view value) {
    return Set(root, key, name, std::wstring(value));
}

Status Registry::SetMultiString(RegRoot root, std::wstring_view key, std::wstring_view name,
                                std::vector<std::wstring> value) {
    return Set(root, key, name, std::move(value));
}

// Creates the keys on the way as needed; the empty path sets a value on the root itself.
Status Registry::Set(RegRoot root, std::wstring_view key, std::wstring_view name, RegValue value) {
    const auto names = SplitKeyPath(key);
    if (!names) {
        return BadKeyPath(key);
    }
    std::lock_guard lock(m_mutex);
    bool created = false;
    Key& target = FindOrCreateKey(RootKey(root), *names, created);
    const auto existing = FindValue(target, name);
    if (existing == target.values.end()) {
        target.values.push_back({std::wstring(name), std::move(value), {}});
        m_bChanged = true;
    } else if (existing->data != value) {
        existing->data = std::move(value);
        m_bChanged = true;
    }
    m_bChanged = m_bChanged || created;
    return {};
}

Status Registry::DeleteValue(RegRoot root, std::wstring_view key, std::wstring_view name) {
    std::lock_guard lock(m_mutex);
    Key* found = FindKey(RootKey(root), key);
    if (found == nullptr) {
        return SplitKeyPath(key) ? NoSuchKey(key) : BadKeyPath(key);
    }
    const auto value = FindValue(*found, name);
    if (value == found->values.end()) {
        return Error{ENOENT, "registry value '" + EncodeUtf8(name) + "' in '" + EncodeUtf8(key) +
                                 "': no such value"};
    }
    // The value's comments go with it, while the key stays even if it is now empty.
    found->values.erase(value);
    m_bChanged = true;
    return {};
}

// Adds what is missing and leaves a value that exists alone, whatever its type, so a second call
// changes nothing.
void Registry::SeedBoardDefaults() {
    constexpr std::wstring_view kTcpIp = L"Comm\\ETHNETA1\\Parms\\TcpIp";
    struct Default {
        std::vector<std::wstring_view> key;
        std::wstring_view name;
        RegValue value;
    };
    const std::vector<std::wstring_view> tcpIp = *SplitKeyPath(kTcpIp);
    const Default defaults[] = {
        {{L"Platform"}, L"BoardName", std::wstring(L"NetDCU14")},
        {tcpIp, L"EnableDHCP", uint32_t{1}},
        {tcpIp, L"IpAddress", std::vector<std::wstring>{L"192.168.1.100"}},
        {tcpIp, L"SubnetMask", std::vector<std::wstring>{L"255.255.255.0"}},
        {tcpIp, L"DefaultGateway", std::vector<std::wstring>{L"192.168.1.1"}},
    };
    std::lock_guard lock(m_mutex);
    for (const Default& d : defaults) {
        bool created = false;
        Key& key = FindOrCreateKey(RootKey(RegRoot::LocalMachine), d.key, created);
        if (FindValue(key, d.name) == key.values.end()) {
            key.values.push_back({std::wstring(d.name), d.value, {}});
            // Reused to mean that a key or a value was added.
            created = true;
        }
        m_bChanged = m_bChanged || created;
    }
}

// An installed registry takes precedence and is looked up anew on each call. Otherwise there is
// one shared store without a file, for which Load and Save do nothing.
Registry& TheRegistry() {
    Registry* installed = RegistryScope::Current();
    if (installed != nullptr) {
        return *installed;
    }
    static Registry seeded{std::filesystem::path()};
    static std::once_flag seeding;
    // C++ makes the construction of the static thread-safe, but seeding is a separate step:
    // call_once keeps a second thread from getting the store before the defaults are in.
    std::call_once(seeding, [] { seeded.SeedBoardDefaults(); });
    return seeded;
}

}  // namespace plat
