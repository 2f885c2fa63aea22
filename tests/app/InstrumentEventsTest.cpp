#include "app/InstrumentEvents.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

namespace {

// The numbers the windows listen for: the core's three below the private range, the status's
// two in it (WM_USER + 10000 + 8 and + 35).
TEST(InstrumentEvents, EachEventBecomesItsWindowMessage) {
    const std::pair<InstrEvent, uint32_t> rows[] = {
        {InstrEvent::CoreTick, 4000},
        {InstrEvent::CoreKeepAlive, 4001},
        {InstrEvent::CoreSequenceStep, 4002},
        {InstrEvent::BusyChanged, 11024 + 8},
        {InstrEvent::UnsavedDataChanged, 11024 + 35},
    };
    for (const auto& [event, message] : rows) {
        EXPECT_EQ(app::WindowMessageOf(event), message) << static_cast<int>(event);
    }
}

}  // namespace
