#include "testrecord/SlotArray.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>

namespace {

struct Slot {
    int value = -1;
    std::string text;
};

using Slots = CSlotArray<Slot, 1000>;

// Reading a slot, or every slot, takes no memory and gives the blank slot.
TEST(SlotArray, ReadingHoldsNothing) {
    const Slots slots;
    EXPECT_EQ(slots[999].value, -1);
    int visited = 0;
    for (const Slot& s : slots) {
        EXPECT_EQ(s.value, -1);
        ++visited;
    }
    EXPECT_EQ(visited, 1000);
    EXPECT_EQ(slots.Held(), 0u);
}

TEST(SlotArray, WritingHoldsTheSlotsUpToItAndTheRestReadBlank) {
    Slots slots;
    slots[3].value = 7;
    EXPECT_EQ(slots.Held(), 4u);
    const Slots& view = slots;
    EXPECT_EQ(view[0].value, -1);
    EXPECT_EQ(view[3].value, 7);
    EXPECT_EQ(view[4].value, -1);
    EXPECT_EQ(view.Held(), 4u);
}

// A reference into the array stays good while later slots are written, as in a fixed array.
TEST(SlotArray, ReferencesSurviveLaterWrites) {
    Slots slots;
    Slot& first = slots[0];
    first.text = "kept";
    for (size_t i = 1; i < Slots::size(); ++i) {
        slots[i].value = static_cast<int>(i);
    }
    EXPECT_EQ(&first, &slots[0]);
    EXPECT_EQ(first.text, "kept");
}

TEST(SlotArray, IndicesOutsideTheCapacityThrowAndHoldNothing) {
    Slots slots;
    const Slots& view = slots;
    EXPECT_THROW((void)slots[1000], std::out_of_range);
    EXPECT_THROW((void)view[1000], std::out_of_range);
    EXPECT_THROW((void)slots.at(static_cast<size_t>(-1)), std::out_of_range);
    EXPECT_EQ(slots.Held(), 0u);
}

TEST(SlotArray, CopiesAreIndependentAndClearMakesEverySlotBlank) {
    Slots slots;
    slots[10].value = 1;
    Slots copy = slots;
    copy[10].value = 2;
    copy[20].value = 3;
    EXPECT_EQ(std::as_const(slots)[10].value, 1);
    EXPECT_EQ(std::as_const(slots)[20].value, -1);
    slots.Clear();
    EXPECT_EQ(slots.Held(), 0u);
    EXPECT_EQ(std::as_const(slots)[10].value, -1);
    EXPECT_EQ(std::as_const(copy)[10].value, 2);
}

// However the slots are laid out, each index finds its own slot, in the array and its copies.
TEST(SlotArray, EverySlotKeepsItsValueWhateverTheFirstReservation) {
    for (const size_t first : {size_t{1}, size_t{3}, size_t{1000}}) {
        SCOPED_TRACE(first);
        Slots slots;
        slots.Reserve(first);
        for (size_t i = 0; i < Slots::size(); ++i) {
            slots[i].value = static_cast<int>(i);
        }
        const Slots copy = slots;
        Slots moved = std::move(slots);
        for (size_t i = 0; i < Slots::size(); ++i) {
            ASSERT_EQ(copy[i].value, static_cast<int>(i));
            ASSERT_EQ(std::as_const(moved)[i].value, static_cast<int>(i));
        }
    }
}

}  // namespace
