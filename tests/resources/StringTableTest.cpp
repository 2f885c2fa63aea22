#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/LangText.h"
#include "platform/base/Format.h"
#include "resources/Strings.h"

namespace resources {
namespace {

namespace fs = std::filesystem;

// The source folders whose code looks texts up; tests/ is left out, since tests install tables
// of their own.
constexpr const char* kCodeFolders[] = {
    "foundation",        "instrument", "testrecord", "platform", "app",
    "resources/dialogs", "shell",      "editors",    "apps",     "remote",
};

// The code of a source with its comments, string literals and character literals blanked out,
// line breaks kept, so that a number in a text or a comment is not taken for a use.
std::string CodeOnly(std::string_view source) {
    std::string code(source);
    const auto blank = [&](size_t from, size_t to) {
        for (size_t i = from; i < to && i < code.size(); ++i) {
            if (code[i] != '\n') {
                code[i] = ' ';
            }
        }
    };
    // Whether the ' at i separates the digits of a number (1'000) rather than opening a
    // character literal (u8'x').
    const auto isDigitSeparator = [&](size_t i) {
        size_t start = i;
        while (start > 0 && (std::isalnum(static_cast<unsigned char>(code[start - 1])) != 0 ||
                             code[start - 1] == '\'')) {
            --start;
        }
        return start < i && std::isdigit(static_cast<unsigned char>(code[start])) != 0;
    };
    size_t i = 0;
    while (i < code.size()) {
        if (code.compare(i, 2, "//") == 0) {
            const size_t end = code.find('\n', i);
            blank(i, end);
            i = end == std::string::npos ? code.size() : end;
        } else if (code.compare(i, 2, "/*") == 0) {
            const size_t end = code.find("*/", i + 2);
            const size_t next = end == std::string::npos ? code.size() : end + 2;
            blank(i, next);
            i = next;
        } else if (code.compare(i, 2, "R\"") == 0) {
            const size_t open = std::min(code.find('(', i), code.size());
            const std::string close = ")" + code.substr(i + 2, open - i - 2) + "\"";
            const size_t end = code.find(close, open);
            const size_t next = end == std::string::npos ? code.size() : end + close.size();
            blank(i, next);
            i = next;
        } else if (code[i] == '"' || (code[i] == '\'' && !isDigitSeparator(i))) {
            const char quote = code[i];
            size_t end = i + 1;
            while (end < code.size() && code[end] != quote && code[end] != '\n') {
                end += code[end] == '\\' ? 2 : 1;
            }
            blank(i, end + 1);
            i = end + 1;
        } else {
            ++i;
        }
    }
    return code;
}

bool IsIdentifierChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

bool InTextIdRanges(unsigned long number) {
    return (number >= 3000 && number <= 3999) || (number >= 6000 && number <= 6300);
}

// The name of the constant a literal at [from, to) initialises ("kHour" for "kHour = 3600;"),
// or empty when the literal stands elsewhere.
std::string InitialisedConstant(const std::string& code, size_t from, size_t to) {
    size_t after = to;
    while (after < code.size() && std::isspace(static_cast<unsigned char>(code[after])) != 0) {
        ++after;
    }
    if (after == code.size() || (code[after] != ';' && code[after] != '}')) {
        return {};
    }
    size_t before = from;
    while (before > 0 && std::isspace(static_cast<unsigned char>(code[before - 1])) != 0) {
        --before;
    }
    if (before == 0 || (code[before - 1] != '=' && code[before - 1] != '{')) {
        return {};
    }
    if (code[before - 1] == '=' && before >= 2 &&
        std::string_view("=<>!").find(code[before - 2]) != std::string_view::npos) {
        return {};
    }
    size_t nameEnd = before - 1;
    while (nameEnd > 0 && std::isspace(static_cast<unsigned char>(code[nameEnd - 1])) != 0) {
        --nameEnd;
    }
    size_t nameStart = nameEnd;
    while (nameStart > 0 && IsIdentifierChar(code[nameStart - 1])) {
        --nameStart;
    }
    return code.substr(nameStart, nameEnd - nameStart);
}

bool NamesATextId(std::string name) {
    for (char& c : name) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return name.find("text") != std::string::npos || name.find("unit") != std::string::npos ||
           name.rfind("ids_", 0) == 0;
}

struct TextIdUse {
    unsigned id = 0;
    int line = 0;

    auto operator<=>(const TextIdUse&) const = default;
};

// The text ids a source refers to. The code writes a text id as a plain decimal number, and
// the scan recognises two forms of it:
// - any integer literal in the text-id ranges 3000-3999 and 6000-6300, wherever it stands: in a
//   lookup (LoadLangString(3079)), in a table of ids ({3312, 3309, ...}, heading lists), as a
//   unit argument (ValueUnitFloatText(v, 0x103, 4, 3109)) or as a named constant whose name says
//   it is a text or unit id (kTextSystemLocked = 3225, kUnitVolt = 3109, IDS_...). A number of
//   these ranges that is no text id is written as a constant named for what it is
//   (kHour = 3600) or as a floating literal (3600.0), and the scan passes it by;
// - the literal id argument of the lookups themselves, whatever its range: the first of
//   LoadLangString, LoadBuiltInString, FindBuiltInString, SplitLangString and MakeBannerFromId,
//   the second of ShowMsg.
// Ids computed at run time (a base id plus an index) are seen by their base only.
std::set<TextIdUse> FindTextIdUses(std::string_view source) {
    const std::string code = CodeOnly(source);
    std::vector<size_t> lineStarts{0};
    for (size_t i = 0; i < code.size(); ++i) {
        if (code[i] == '\n') {
            lineStarts.push_back(i + 1);
        }
    }
    const auto lineOf = [&](size_t offset) {
        return static_cast<int>(std::upper_bound(lineStarts.begin(), lineStarts.end(), offset) -
                                lineStarts.begin());
    };
    std::set<TextIdUse> uses;
    for (size_t i = 0; i < code.size();) {
        if (!std::isdigit(static_cast<unsigned char>(code[i])) ||
            (i > 0 && (IsIdentifierChar(code[i - 1]) || code[i - 1] == '.'))) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < code.size() &&
               (IsIdentifierChar(code[end]) || code[end] == '.' || code[end] == '\'')) {
            ++end;
        }
        static const std::regex kDecimal(R"(([1-9][0-9]*)[uUlL]*)");
        std::smatch digits;
        const std::string literal = code.substr(i, end - i);
        if (std::regex_match(literal, digits, kDecimal)) {
            const unsigned long number = std::stoul(digits[1].str());
            const std::string constant = InitialisedConstant(code, i, end);
            if (InTextIdRanges(number) && (constant.empty() || NamesATextId(constant))) {
                uses.insert({static_cast<unsigned>(number), lineOf(i)});
            }
        }
        i = end;
    }
    static const std::regex kLookup(
        R"(\b(?:(?:LoadLangString|LoadBuiltInString|FindBuiltInString|SplitLangString|MakeBannerFromId)\s*\(|ShowMsg\s*\([^,()]*,)\s*([0-9]+)\s*[,)])");
    for (auto it = std::sregex_iterator(code.begin(), code.end(), kLookup);
         it != std::sregex_iterator(); ++it) {
        uses.insert({static_cast<unsigned>(std::stoul((*it)[1].str())),
                     lineOf(static_cast<size_t>(it->position(1)))});
    }
    return uses;
}

std::set<unsigned> IdsOf(const std::set<TextIdUse>& uses) {
    std::set<unsigned> ids;
    for (const TextIdUse& use : uses) {
        ids.insert(use.id);
    }
    return ids;
}

struct ScanCase {
    const char* code;
    std::set<unsigned> ids;
};

TEST(TextIdScan, FindsTheFormsTheCodeWritesTextIdsIn) {
    const ScanCase cases[] = {
        {"out = LoadLangString(3079);", {3079}},
        {"return LoadLangString(r.Frequency == 55.0f ? 6156 : 6157);", {6156, 6157}},
        {"constexpr unsigned kTextSystemLocked = 3225;", {3225}},
        {"constexpr uint16_t kUnitVolt = 3109;", {3109}},
        {"constexpr std::array<unsigned, 3> kTextIds{0, 3079, 3080};", {3079, 3080}},
        {"static constexpr unsigned kTextIds[] = {3312,\n    3309};", {3312, 3309}},
        {"AddExportHeading(lines, {6036, 6037, 6251});", {6036, 6037, 6251}},
        {"ValueUnitFloatText(v, 0x103, 4, 3109)", {3109}},
        {"{0, 3142, 235.0f},", {3142}},
        {"CMsgDlg::ShowMsg(0, 1011);", {1011}},
        {"MakeBannerFromId(6200, 0)", {6200}},
        {"constexpr int kHour = 3600;", {}},
        {"static constexpr int kPoints{3250};", {}},
        {"if (elapsed <= 3600) {", {3600}},
        {"seconds * 3600.0", {}},
        {"3367.820068359375 - x", {}},
        {"0x3109 | 13109 | 3109u", {3109}},
        {"const int big = 1'3'109;", {}},
        {"// LoadLangString(3050)\n/* 3051 */", {}},
        {"Log(\"3050 of %d\", x); char c = '3';", {}},
        {"auto s = R\"x(3050 \")x\";", {}},
        {"LoadLangString(id); ShowMsg(kind, textId);", {}},
        {"ShowMsg(9, 3216)", {3216}},
        {"LoadLangString(22803)", {22803}},
    };
    for (const ScanCase& c : cases) {
        EXPECT_EQ(IdsOf(FindTextIdUses(c.code)), c.ids) << c.code;
    }
    const std::set<TextIdUse> lines =
        FindTextIdUses("// 3050\nint a;\n\nx = LoadLangString(3079);");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines.begin()->line, 4);
}

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(StringTable, EveryTextIdTheCodeUsesHasABuiltInText) {
    const fs::path root = fs::path(TESTSET_RESOURCE_DIR).parent_path();
    std::set<unsigned> table;
    for (const StringTableEntry& entry : AllStrings()) {
        table.insert(entry.id);
    }
    std::set<unsigned> used;
    std::vector<std::string> missing;
    for (const char* folder : kCodeFolders) {
        if (!fs::is_directory(root / folder)) {
            continue;
        }
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            const fs::path& path = entry.path();
            if (!entry.is_regular_file() ||
                (path.extension() != ".cpp" && path.extension() != ".h")) {
                continue;
            }
            for (const TextIdUse& use : FindTextIdUses(ReadAll(path))) {
                used.insert(use.id);
                if (!table.contains(use.id)) {
                    missing.push_back(fs::relative(path, root).string() + ":" +
                                      std::to_string(use.line) + ": " + std::to_string(use.id));
                }
            }
        }
    }
    // The instrument's error and lock texts are known uses: finding them shows the scan read
    // the tree at all.
    for (const unsigned known : {3079u, 3220u, 3225u}) {
        EXPECT_TRUE(used.contains(known)) << known;
    }
    std::ostringstream list;
    for (const std::string& use : missing) {
        list << "\n  " << use;
    }
    EXPECT_TRUE(missing.empty()) << "text ids without a built-in text:" << list.str();
}

TEST(StringTable, FormatTextsAreWellFormedAndLineBreaksAreCrLf) {
    // A text that holds a conversion is a format, and a stray '%' in it would spoil every
    // message made from it. Texts whose '%' is no conversion ("%", "Deviation [%]") are shown
    // as they are.
    static const std::wregex kConversion(
        LR"(%[-+ #0]*(\d+|\*)?(\.(\d+|\*))?(hh|h|ll|l|L|j|z|t|I32|I64)?[diouxXeEfFgGaAcsp%])");
    for (const StringTableEntry& entry : AllStrings()) {
        SCOPED_TRACE(entry.id);
        if (std::regex_search(entry.text.begin(), entry.text.end(), kConversion)) {
            EXPECT_TRUE(plat::SameConversions(entry.text, entry.text))
                << testing::PrintToString(std::wstring(entry.text));
        }
        for (size_t i = 0; i < entry.text.size(); ++i) {
            if (entry.text[i] == L'\r') {
                EXPECT_TRUE(i + 1 < entry.text.size() && entry.text[i + 1] == L'\n');
            } else if (entry.text[i] == L'\n') {
                EXPECT_TRUE(i > 0 && entry.text[i - 1] == L'\r');
            }
        }
    }
}

}  // namespace
}  // namespace resources
