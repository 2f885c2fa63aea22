#pragma once

// The program's own built-in texts, the tables of resources/strings, and the unit prefixes they
// give, for a test's lifetime: a test reads the texts the operator and the files get.

#include <string>

#include "foundation/NumberText.h"
#include "resources/Strings.h"

namespace resources_test {

class ProgramTexts {
public:
    ProgramTexts() { LoadPrefixTexts(); }
    ~ProgramTexts() {
        for (std::wstring* prefix : {&g_strPrefixGiga, &g_strPrefixMega, &g_strPrefixKilo,
                                     &g_strPrefixMilli, &g_strPrefixMicro, &g_strPrefixNano}) {
            prefix->clear();
        }
    }
    ProgramTexts(const ProgramTexts&) = delete;
    ProgramTexts& operator=(const ProgramTexts&) = delete;

private:
    resources::BuiltInStrings m_strings;
};

}  // namespace resources_test
