/*
 * Checks a global holder whose object is built, lent or swapped in after the holder itself exists.
 * The tests share one holder, so each leaves it empty for the next, and a destructor counter shows
 * who ended an object's life.
 */
#include "foundation/DataGlobal.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Counted {
    explicit Counted(std::string value, int* destroyed = nullptr)
        : text(std::move(value)), pDestroyed(destroyed) {}
    ~Counted() {
        if (pDestroyed != nullptr) {
            ++*pDestroyed;
        }
    }
    std::string text;
    int* pDestroyed;
};

// With constinit the build fails if the holder would need initialization at run time.
constinit CDataGlobal<Counted> theCounted;

TEST(DataGlobalTest, AReferenceTakenBeforeConstructionReachesTheObjectBuiltLater) {
    const Counted& early = theCounted.Place();
    int destroyed = 0;
    theCounted.Construct("settings", &destroyed);
    EXPECT_EQ(&early, &*theCounted);
    EXPECT_EQ(early.text, "settings");
    theCounted.Destroy();
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(theCounted.IsConstructed());
}

TEST(DataGlobalTest, AnObjectReferredToStaysWithItsOwner) {
    int destroyed = 0;
    {
        Counted owned("part of the instrument", &destroyed);
        theCounted.Refer(owned);
        EXPECT_EQ(theCounted->text, "part of the instrument");
        // For a referred object this only drops the reference: the count stays 0 until the block
        // ends.
        theCounted.Destroy();
        EXPECT_EQ(destroyed, 0);
        EXPECT_FALSE(theCounted.IsConstructed());
    }
    EXPECT_EQ(destroyed, 1);
}

TEST(DataGlobalTest, AScopeLendsATestsObjectAndGivesTheOldOneBack) {
    theCounted.Construct("program's");
    {
        Counted mine("test's");
        const CDataGlobalScope<Counted> scope(theCounted, mine);
        EXPECT_EQ(theCounted->text, "test's");
    }
    EXPECT_EQ(theCounted->text, "program's");
    theCounted.Destroy();
}

TEST(DataGlobalDeathTest, UsingAGlobalThatDoesNotExistEndsTheProgram) {
    EXPECT_DEATH((void)theCounted->text, "");
    theCounted.Construct("once");
    // The statement dies in a child process, so "once" still lives here and must be destroyed.
    EXPECT_DEATH(theCounted.Construct("twice"), "");
    theCounted.Destroy();
}

}  // namespace
