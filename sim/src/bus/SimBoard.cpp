#include "sim/src/bus/SimBoard.h"

#include <algorithm>
#include <thread>
#include <utility>

#include "platform/devices/PifDriver.h"
#include "sim/src/util/SampleClock.h"

namespace sim {

SimBoard::SimBoard(plat::Clock& clock, const HardwareConfig& config,
                   std::unique_ptr<CircuitPort> circuit)
    : m_clock(clock),
      m_config(config),
      m_log(config.log),
      m_circuit(circuit ? std::move(circuit) : std::make_unique<OpenCircuit>()),
      m_trace([this](std::string_view line) { Log(line); }),
      m_frontEnd(config, m_trace),
      m_supply(config, m_trace),
      m_safetyBoard(config, m_trace, m_supply),
      m_nodeBus(m_trace),
      m_ain(config),
      m_calibrator(m_trace),
      m_bus(m_trace, {m_frontEnd, m_supply, m_switchBoard, m_safetyBoard, m_nodeBus},
            config.revision) {
    m_nowNs = m_clock.MonotonicNs();
    m_sample = SampleClock::SampleAtNs(m_nowNs);
    m_safetyBoard.NoteTransfer(m_nowNs);
    m_clock.SetHolder([this](int64_t deadlineNs) { CatchUp(deadlineNs); });
}

SimBoard::~SimBoard() {
    m_clock.SetHolder({});
    m_clock.SetHoldMover({});
    if (m_holding)
        m_clock.HoldAt(plat::Clock::kNoDeadlineNs);
}

void SimBoard::AdvanceTo(int64_t ns) {
    if (m_stall.count() > 0) {
        std::this_thread::sleep_for(std::exchange(m_stall, std::chrono::nanoseconds(0)));
    }
    const int64_t target = SampleClock::SampleAtNs(ns);
    // The clock stands while the models catch up, converters or not: on a machine that computes
    // them slower than the clock's scale, every call would otherwise find more to compute than
    // the one before, and time would run away from the program before it could start them.
    if (m_sample < target)
        Hold(HoldLimit(target));
    while (m_sample < target) {
        Step(++m_sample);
        // A catch-up longer than the clock's longest hold moves its hold on with the samples, or
        // the clock would take it for a caller that hangs and run away from it at full scale.
        if (m_sample % SampleClock::kSlowStepSamples == 0)
            Hold(HoldLimit(m_sample));
    }
    Pace();
}

void SimBoard::CatchUp(int64_t deadlineNs) {
    std::lock_guard lock(m_mutex);
    // Another thread waits for the driver, as on the hardware it would have had to.
    if (std::this_thread::get_id() != Driver())
        return;
    // The driver chose to sleep past the rows it leaves unread: on the hardware it would not
    // read them any sooner, and the FIFO runs over if it must.
    m_sleepEndNs = deadlineNs;
    m_nowNs = m_clock.MonotonicNs();
    AdvanceTo(m_nowNs);
}

std::thread::id SimBoard::Driver() const {
    return m_sampling && m_reader != std::thread::id() ? m_reader : m_driver;
}

int64_t SimBoard::HoldLimit(int64_t sample) const {
    const int64_t computed = SampleClock::NsOfSample(sample) + kLeadNs;
    if (!m_sampling)
        return computed;
    const auto waiting = static_cast<int64_t>(m_frontEnd.RowsWaiting());
    const int64_t unread = SampleClock::NsOfSample(m_sample - waiting) + kLeadNs;
    return std::min(computed, std::max(unread, m_sleepEndNs));
}

void SimBoard::Pace() {
    m_sampling = m_pifOpen && m_frontEnd.Started();
    m_holding = m_pifOpen && m_driven;
    Hold(m_holding ? HoldLimit(m_sample) : plat::Clock::kNoDeadlineNs);
    m_clock.SetHoldMover(Driver());
}

void SimBoard::Hold(int64_t limitNs) {
    m_limitNs = m_config.pacing == Pacing::Program ? limitNs : plat::Clock::kNoDeadlineNs;
    m_clock.HoldAt(m_limitNs);
}

void SimBoard::NoteHeld(int64_t ns) {
    // A call that finds the clock standing at the hold, other than at the end of the driver's
    // own sleep, has been waited for: the simulator or the program's hardware thread is slower
    // than the clock's scale.
    if (m_sampling && !m_saidBehind && ns >= m_limitNs && m_limitNs != m_sleepEndNs) {
        m_saidBehind = true;
        Log("simulated hardware cannot keep up with the clock: time runs slower than its scale");
    }
}

void SimBoard::Log(std::string_view line) {
    if (m_log) {
        m_log(line);
    } else if (m_unlogged.size() < kKeptUnlogged) {
        m_unlogged.emplace_back(line);
    }
}

void SimBoard::SetLog(std::function<void(std::string_view)> log) {
    m_log = std::move(log);
    if (!m_log)
        return;
    for (const std::string& line : m_unlogged)
        m_log(line);
    m_unlogged.clear();
}

void SimBoard::Step(int64_t n) {
    CircuitInputs& in = m_inputs;
    in.sampleIndex = n;
    m_supply.Sample(m_safetyBoard.OutputsDisabled(), in);
    in.relayImage = m_switchBoard.RelayImage();
    in.rangeBit = m_switchBoard.RangeBit();
    in.topologyVersion = m_switchBoard.TopologyVersion();
    in.voltageInputs = m_frontEnd.VoltageInputs();
    in.calibratorVolts = m_calibrator.Step();
    in.calibratorOn = m_calibrator.On();
    in.raiseContact = m_safetyBoard.RaiseContact(n);
    in.lowerContact = m_safetyBoard.LowerContact(n);
    m_circuit->Step(in, m_outputs);
    m_supply.Observe(m_outputs);
    m_frontEnd.Sample(n, m_outputs);
    m_safetyBoard.Sample(n, m_outputs, in.voltageInputs);
    if (n % SampleClock::kSlowStepSamples == 0)
        ApplyProbePositions();
}

double SimBoard::PositionCelsius(ProbePosition position) const {
    if (m_outputs.hasTemperatures)
        return m_outputs.positionCelsius[static_cast<std::size_t>(position)];
    return m_safetyBoard.Ambient();
}

void SimBoard::ApplyProbePositions() {
    for (std::size_t socket = 0; socket < kProbeSockets; ++socket) {
        if (const auto position = m_internalPositions[socket])
            m_safetyBoard.SetInternalProbe(socket, PositionCelsius(*position));
    }
    for (std::size_t node = 0; node < NodeBusModel::kNodes; ++node) {
        for (std::size_t probe = 0; probe < TempNode::kProbes; ++probe) {
            if (const auto position = m_nodePositions[node][probe])
                m_nodeBus.Node(node).SetProbe(probe, PositionCelsius(*position));
        }
    }
}

void SimBoard::BindInternalProbe(std::size_t socket, std::optional<ProbePosition> position) {
    if (socket >= kProbeSockets)
        return;
    m_internalPositions[socket] = position;
    ApplyProbePositions();
}

void SimBoard::BindNodeProbe(std::size_t node, std::size_t probe,
                             std::optional<ProbePosition> position) {
    if (node >= NodeBusModel::kNodes || probe >= TempNode::kProbes)
        return;
    m_nodePositions[node][probe] = position;
    ApplyProbePositions();
}

bool SimBoard::PifOpen() {
    return Act([](SimBoard& b) {
        b.m_pifOpen = true;
        return true;
    });
}

void SimBoard::PifClose() {
    Act([](SimBoard& b) {
        b.m_pifOpen = false;
        b.m_driven = false;
        b.Pace();
    });
}

int SimBoard::PifTransfer(uint32_t code, std::span<uint16_t> words) {
    return Act([&](SimBoard& b) {
        const bool write = code == plat::IPifDriver::kWriteCode;
        if (!b.m_pifOpen || b.m_portFail || (!write && code != plat::IPifDriver::kReadCode))
            return 0;
        b.m_safetyBoard.NoteTransfer(b.m_nowNs);
        const std::size_t waiting = b.m_frontEnd.RowsWaiting();
        if (write)
            b.m_bus.Write(b.m_sample, words);
        else
            b.m_bus.Read(b.m_sample, words);
        const bool first = !b.m_driven;
        b.m_driven = true;
        const std::thread::id self = std::this_thread::get_id();
        const bool awake = b.Driver() == self;
        if (b.m_frontEnd.RowsWaiting() < waiting)
            b.m_reader = self;
        b.m_driver = self;
        b.m_clock.SetHoldMover(b.Driver());
        // The driver is awake again: its sleep no longer moves the clock.
        if (awake)
            b.m_sleepEndNs = 0;
        // The program drives the board from its first transfer on, and the clock is held from
        // then, not from its next call: late for that one, it would find the watchdog tripped.
        if (first)
            b.Pace();
        return static_cast<int>(2 * words.size());
    });
}

bool SimBoard::AinOpen() {
    return Act([](SimBoard& b) {
        b.m_ainOpen = true;
        return true;
    });
}

void SimBoard::AinClose() {
    Act([](SimBoard& b) { b.m_ainOpen = false; });
}

std::optional<uint16_t> SimBoard::AinRead(int input) {
    return Act([&](SimBoard& b) -> std::optional<uint16_t> {
        if (!b.m_ainOpen)
            return std::nullopt;
        return b.m_ain.Read(input, b.m_sample);
    });
}

bool SimBoard::CalibratorWrite(std::string_view text) {
    return Act([&](SimBoard& b) {
        b.m_calibrator.Command(b.m_sample, text);
        return true;
    });
}

}  // namespace sim
