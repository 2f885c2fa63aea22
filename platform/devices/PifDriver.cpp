/*
 * Gives a machine without the measuring hardware a working object: opening fails, and transfers
 * return 0 without touching the buffer.
 */
#include "platform/devices/PifDriver.h"

namespace plat {
namespace {

class AbsentPifDriver final : public IPifDriver {
public:
    bool Open() override { return false; }
    int Transfer(uint32_t, std::span<uint16_t>) override { return 0; }
    void Close() override {}
};

}  // namespace

std::unique_ptr<IPifDriver> MakeAbsentPifDriver() {
    return std::make_unique<AbsentPifDriver>();
}

}  // namespace plat
