#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <span>

#include "foundation/ConfigIni.h"
#include "instrument/core/AdcEngine.h"
#include "instrument/core/PifPort.h"
#include "platform/devices/PifDriver.h"

namespace {

// Converters that always have 120 samples of a 50 Hz sine waiting on all four channels,
// answered in place without recording anything.
class SineConverters final : public plat::IPifDriver {
public:
    bool Open() override { return true; }
    void Close() override {}
    int Transfer(uint32_t code, std::span<uint16_t> words) override {
        if (code == kReadCode && words.size() == 4) {
            for (auto& word : words) {
                word = static_cast<uint16_t>((word & 0xFF) | (60 << 8));
            }
        } else if (code == kReadCode && words.size() == 140) {
            constexpr int kLsb[] = {2, 5, 8, 11};
            for (int row = 0; row < 10; ++row, ++m_n) {
                const double phase = 2 * 3.14159265358979 * 50.0 / 7519.53125 * m_n;
                for (int c = 0; c < 4; ++c) {
                    const auto value =
                        static_cast<uint32_t>(static_cast<int32_t>(3e6 * std::sin(phase + c))) &
                        0xFFFFFF;
                    for (int b = 0; b < 3; ++b) {
                        uint16_t& word = words[row * 14 + kLsb[c] + b];
                        word =
                            static_cast<uint16_t>((word & 0xFF) | ((value >> (8 * b)) & 0xFF) << 8);
                    }
                }
            }
        }
        return static_cast<int>(words.size() * 2);
    }

private:
    int64_t m_n = 0;
};

// One 10 ms pass of the hardware thread's acquisition work at full rate: read and decode 120
// samples on four channels, filter them with squares, the sine detector, the flux integrator
// and a running scope capture, then the 10 ms evaluations.
void BM_AdcEngineTenMillisecondPass(benchmark::State& state) {
    SineConverters driver;
    CPifPort port(driver);
    (void)port.Open();
    CConfigIni config;
    CAdcEngine engine;
    engine.Init(&port, &config, nullptr);
    for (int i = 0; i < 4; ++i) {
        engine.Tick();
    }
    (void)engine.SetSignalFrequency(50.0f, 7519.53125f, 0.5f);
    engine.PrepareFlux(CAdcEngine::FluxDirection::Forward);
    engine.StartChargeFlux();
    engine.SetScopeTriggerLevels(0, 0.25f, 10, 0.0f);
    (void)engine.ScopeArm(CAdcEngine::ScopeInputs::Both);
    for (auto _ : state) {
        if (!engine.GetScope().IsCapturing()) {
            (void)engine.ScopeArm(CAdcEngine::ScopeInputs::Both);
        }
        benchmark::DoNotOptimize(engine.Tick());
        engine.EvaluatePeriodic(1);
        engine.EvaluatePeriodic(3);
        engine.EvaluatePeriodic(2);
    }
    state.SetItemsProcessed(state.iterations() * 120);
}
BENCHMARK(BM_AdcEngineTenMillisecondPass);

}  // namespace
