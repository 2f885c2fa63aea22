#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "foundation/EventLog.h"
#include "fuzz/FuzzRoot.h"
#include "fuzz/HardwareReplies.h"
#include "instrument/core/SafetyMonitor.h"
#include "platform/devices/AinDriver.h"

// Input: a run of the safety monitor's steps in any order, with the protection hardware's
// register answers and the auxiliary inputs' values drawn from the input as the steps read
// them. Whatever the hardware answers: a latched alarm holds until the alerts are reset, the
// instrument counts as alarm-free only when no lock reason stands, the cooler's maximum is the
// larger of its two temperatures, and a tap-changer pulse ends.

namespace {

using fuzz::Require;

constexpr int kMaxSteps = 400;
// The update that starts a pulse, and those that hold it.
constexpr int kPulseUpdates = 9;

class InputAinDriver final : public plat::IAinDriver {
public:
    explicit InputAinDriver(FuzzedDataProvider& input) : m_input(input) {}

    bool Open() override { return true; }
    std::optional<uint16_t> Read(int) override {
        if (m_input.ConsumeIntegralInRange<uint8_t>(0, 7) == 0) {
            return std::nullopt;
        }
        return m_input.ConsumeIntegral<uint16_t>();
    }
    void Close() override {}

private:
    FuzzedDataProvider& m_input;
};

// The lock reasons that stand while the instrument is alarm-free: the default, or a latch whose
// cause has passed.
void CheckAlarmFree(const CSafetyMonitor& monitor) {
    if (monitor.IsAlarmFree()) {
        const int reason = monitor.GetLockReason(nullptr);
        Require(reason == LOCK_INTERLOCK || reason == LOCK_OVP || reason == LOCK_COOLER_OTP ||
                reason == LOCK_OVER_CURRENT);
    }
}

void CheckCooler(const CSafetyMonitor& monitor) {
    Require(monitor.GetCoolerTemperatureMax() ==
            std::max(monitor.GetCoolerTemperature1(), monitor.GetCoolerTemperature2()));
    Require(!monitor.IsCoolerOverTemperature() || monitor.IsCoolerLatched());
}

// A requested pulse is over after a few updates, whatever the transfers did.
void CheckPulseEnds(CSafetyMonitor& monitor) {
    for (int i = 0; i < kPulseUpdates; ++i) {
        monitor.UpdateBlink();
    }
    Require(!monitor.IsPulseActive());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    fuzz::InputHardware hardware(input);
    InputAinDriver ain(input);
    CEventLog log;
    CSafetyMonitor monitor;
    monitor.Attach(&hardware.GetPort(), &ain, &log);

    for (int step = 0; step < kMaxSteps && input.remaining_bytes() > 0; ++step) {
        hardware.Step();
        const bool coolerLatched = monitor.IsCoolerLatched();
        const bool overCurrentLatched = monitor.IsOverCurrentLatched();
        switch (input.ConsumeIntegralInRange<int>(0, 19)) {
            case 0:
                monitor.ReadStatus();
                CheckAlarmFree(monitor);
                break;
            case 1:
                monitor.Evaluate();
                Require(monitor.IsTooManyOvp() == (monitor.GetOvpEventCount() > 3));
                break;
            case 2:
                monitor.ReadCounter();
                break;
            case 3:
                monitor.ReadChannelTable(input.ConsumeBool());
                break;
            case 4:
                monitor.ReadTemperatures();
                break;
            case 5:
                monitor.CheckCooler();
                CheckCooler(monitor);
                break;
            case 6:
                monitor.UpdateBlink();
                break;
            case 7:
                monitor.StartBlink1();
                CheckPulseEnds(monitor);
                break;
            case 8:
                monitor.StartBlink2();
                CheckPulseEnds(monitor);
                break;
            case 9:
                monitor.SetOutputA(input.ConsumeBool());
                break;
            case 10:
                monitor.SetOutputB(input.ConsumeBool());
                break;
            case 11:
                monitor.ResetHardware();
                break;
            case 12:
                monitor.ResetAlerts();
                break;
            case 13:
                monitor.ResetOvpCount();
                break;
            case 14:
                monitor.SetConverterPairFlags(input.ConsumeBool(), input.ConsumeBool());
                break;
            case 15:
                monitor.SetOverCurrentInput(input.ConsumeBool());
                break;
            case 16:
                monitor.SetCoreStepFlag(input.ConsumeBool());
                break;
            case 17:
                monitor.SetFanEnable(input.ConsumeBool());
                break;
            case 18:
                monitor.GetFrameSeq().Poll();
                break;
            default:
                monitor.Init();
                break;
        }
        // Evaluate resets the alerts itself when it suppresses an interrupt; the log says so.
        std::wstring text;
        log.TakeText(text);
        if (text.find(L"Reset Alerts") == std::wstring::npos) {
            Require(!coolerLatched || monitor.IsCoolerLatched());
            Require(!overCurrentLatched || monitor.IsOverCurrentLatched());
        }
        std::string mask;
        if (monitor.GetLockReason(&mask) == LOCK_ADC_FAIL) {
            Require(mask.size() == 7 && mask.find_first_not_of("01") == std::string::npos);
        }
    }
    return 0;
}
