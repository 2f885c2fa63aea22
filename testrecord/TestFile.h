#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CMyBinFile;
class CTestData;

// The two framings of a test record on disk: a test file (named tests and their History copies)
// holds the archive version and the record; the automatic save "Test.rec" holds the test's name
// before them.
enum class TestFraming { TestFile, AutomaticSave };

inline constexpr uint16_t TEST_ARCHIVE_VERSION = 1;

// A History copy is named "<stamp>§<test name>".
inline constexpr wchar_t HISTORY_NAME_SEPARATOR = L'\u00A7';

// The test name of a History copy's name: the text after its first separator, or the whole
// name when it has none.
[[nodiscard]] std::wstring StripHistoryPrefix(std::wstring_view historyName);

// Reads what comes before the record: the name of an automatic save into `name` (may be null),
// then the archive version. Throws as the stream; a version other than the archive's is thrown
// as BINFILE_ERR_END_OF_DATA, for the file holds no test the program can read.
void ReadTestFileHead(CMyBinFile& file, TestFraming framing, std::wstring* name);

// Why a test file could not be read.
enum class TestFileFault { None, Unreadable, NotATest, Damaged };

// What reading one test file gave.
struct TestFileRead {
    TestFileFault fault = TestFileFault::None;
    // The reason, for the one who asked for the file: the file system's, or what the file lacks.
    std::wstring cause;
    // The automatic save's stored name; empty for a test file.
    std::wstring name;
    // Values of the file that the definition or the settings cannot hold and that took their
    // defaults.
    std::vector<std::wstring> replaced;

    [[nodiscard]] bool IsRead() const { return fault == TestFileFault::None; }
};

// Reads the test file at the device path `path` into `test` whole, or leaves `test` as it was
// and says why not. The tap changer's curve files beside it are read as a load reads them.
[[nodiscard]] TestFileRead ReadTestFile(std::wstring_view path, TestFraming framing,
                                        CTestData& test);
