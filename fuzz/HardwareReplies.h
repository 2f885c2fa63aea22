#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/devices/ScriptedPifDriver.h"

// The measuring hardware's answers taken from the fuzz input, for the parts of the instrument
// that read its registers. Each read is answered word by word: mostly with the register byte of
// the request kept and the next input byte as its value, as the hardware answers, sometimes
// with a whole word of input; now and then an answer ends early, which leaves the rest of the
// request in place. Once the input is used up every register reads 0.
namespace fuzz {

inline void AnswerFromInput(plat::ScriptedPifDriver& driver, FuzzedDataProvider& input) {
    driver.SetResponder([&input](std::span<const uint16_t> request) {
        const size_t length = input.ConsumeIntegralInRange<uint8_t>(0, 15) == 0
                                  ? input.ConsumeIntegralInRange<size_t>(0, request.size())
                                  : request.size();
        const bool raw = input.ConsumeIntegralInRange<uint8_t>(0, 31) == 0;
        std::vector<uint16_t> answer;
        answer.reserve(length);
        for (size_t i = 0; i < length; ++i) {
            answer.push_back(raw ? input.ConsumeIntegral<uint16_t>()
                                 : plat::ScriptedPifDriver::Word(static_cast<uint8_t>(request[i]),
                                                                 input.ConsumeIntegral<uint8_t>()));
        }
        return answer;
    });
}

// Now and then a transfer of the next step fails, as when the driver loses the board.
inline void MaybeFailTransfers(plat::ScriptedPifDriver& driver, FuzzedDataProvider& input) {
    driver.SetFailTransfers(input.ConsumeIntegralInRange<uint8_t>(0, 15) == 0);
}

}  // namespace fuzz
