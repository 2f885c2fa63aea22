#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "fuzz/FuzzRoot.h"
#include "instrument/core/PifPort.h"
#include "platform/devices/ScriptedPifDriver.h"

// The measuring hardware's answers taken from the fuzz input, for the parts of the instrument
// that read its registers through the port. Each read is answered word by word: mostly with the
// register byte of the request kept and the next input byte as its value, as the hardware
// answers, sometimes with a whole word of input; now and then an answer ends early, which leaves
// the rest of the request in place. Once the input is used up every register reads 0. Between
// steps, Step makes the transfers fail now and then, as when the driver loses the board, and
// forgets the records the driver kept.
namespace fuzz {

class InputHardware {
public:
    explicit InputHardware(FuzzedDataProvider& input) : m_input(input) {
        m_driver.SetResponder([&input](std::span<const uint16_t> request) {
            const size_t length = input.ConsumeIntegralInRange<uint8_t>(0, 15) == 0
                                      ? input.ConsumeIntegralInRange<size_t>(0, request.size())
                                      : request.size();
            const bool raw = input.ConsumeIntegralInRange<uint8_t>(0, 31) == 0;
            std::vector<uint16_t> answer;
            answer.reserve(length);
            for (size_t i = 0; i < length; ++i) {
                answer.push_back(
                    raw ? input.ConsumeIntegral<uint16_t>()
                        : plat::ScriptedPifDriver::Word(static_cast<uint8_t>(request[i]),
                                                        input.ConsumeIntegral<uint8_t>()));
            }
            return answer;
        });
        Require(m_port.Open());
    }

    [[nodiscard]] CPifPort& GetPort() { return m_port; }

    void Step() {
        (void)m_driver.TakeRecords();
        m_driver.SetFailTransfers(m_input.ConsumeIntegralInRange<uint8_t>(0, 15) == 0);
    }

private:
    FuzzedDataProvider& m_input;
    plat::ScriptedPifDriver m_driver;
    CPifPort m_port{m_driver};
};

}  // namespace fuzz
