#pragma once

#include <gtest/gtest.h>

namespace plat {

// Every process-wide object that a scope installs answers alike: the standard one until a scope
// opens, the innermost scope's while scopes nest, and the one before as each closes. A case
// names its scope, the standard object's type, the two objects it installs, and how the program
// reaches the installed object (Installed()); a test program instantiates the suite with its
// cases, each an InstalledScopeCase.
template <class ScopeT, class StandardT, class OuterT, class InnerT, auto& (*installed)()>
struct InstalledScopeCase {
    using Scope = ScopeT;
    using Standard = StandardT;
    using Outer = OuterT;
    using Inner = InnerT;
    static auto& Installed() { return installed(); }
};

template <class Case>
class InstalledScopeTest : public ::testing::Test {};

TYPED_TEST_SUITE_P(InstalledScopeTest);

TYPED_TEST_P(InstalledScopeTest, ScopesNestAndRestoreTheStandardObject) {
    using Case = TypeParam;
    auto& standard = Case::Installed();
    EXPECT_NE(dynamic_cast<typename Case::Standard*>(&standard), nullptr);
    typename Case::Outer outer;
    typename Case::Inner inner;
    {
        typename Case::Scope outerScope(outer);
        EXPECT_EQ(&Case::Installed(), &outer);
        {
            typename Case::Scope innerScope(inner);
            EXPECT_EQ(&Case::Installed(), &inner);
        }
        EXPECT_EQ(&Case::Installed(), &outer);
    }
    EXPECT_EQ(&Case::Installed(), &standard);
}

REGISTER_TYPED_TEST_SUITE_P(InstalledScopeTest, ScopesNestAndRestoreTheStandardObject);

}  // namespace plat
