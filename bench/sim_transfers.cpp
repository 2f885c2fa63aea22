// What the instrument sees of the simulator, and what it makes of it, over two whole runs on the
// realistic `ynd11_oltc` board: a winding-resistance run of the HV pair at 5 A and a three-phase
// turns-ratio run at 10 V, each from power-up through the run to standby, and ten minutes of
// quiet standby after power-up (the converters' rows and their noise). Every register transfer
// (tick, code, words with their replies: converter rows and their noise included) and, every
// 200 ms, the live values and the ratio results go into one hash per run, printed with the run's
// simulated seconds. A change meant to leave the simulator and the instrument as they are gives
// the same hashes before and after:
//
//     build/bench/bench_sim_transfers 2>/dev/null | grep hash
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <span>

#include "instrument/assembly/Instrument.h"
#include "instrument/meas/MeasSystem.h"
#include "platform/base/VirtualClock.h"
#include "platform/devices/PifDriver.h"
#include "sim/Hardware.h"
#include "sim/Scenario.h"
#include "testkit/RatioRuns.h"
#include "testkit/TempFolder.h"

namespace {

// 64-bit FNV-1a over bytes.
class Fnv {
public:
    // Each byte is XORed in before the multiplication, which is the order that makes this FNV-1a
    // and not FNV-1. The result depends on the order of the bytes as well as their values, and a
    // call with size 0 leaves the hash as it was.
    void Add(const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            m_hash = (m_hash ^ bytes[i]) * 0x100000001B3ULL;
        }
    }
    // Hashes the object's bytes as they lie in memory, so the width of the type counts: the same
    // number added as int32_t and as int64_t gives different hashes. Pass plain values or arrays
    // here; a type that holds a pointer would put an address into the hash, and that can differ
    // from run to run.
    template <typename T>
    void AddValue(const T& value) {
        Add(&value, sizeof value);
    }
    [[nodiscard]] uint64_t Value() const { return m_hash; }

private:
    // The standard 64-bit starting value of FNV-1a, which Value() returns while nothing has been
    // added.
    uint64_t m_hash = 0xCBF29CE484222325ULL;
};

// Hashes every transfer as it passes.
class HashingPif : public plat::IPifDriver {
public:
    // Keeps references to the three objects and owns none of them, so they must outlive it.
    HashingPif(plat::IPifDriver& inner, plat::Clock& clock, Fnv& hash)
        : m_inner(inner), m_clock(clock), m_hash(hash) {}
    bool Open() override { return m_inner.Open(); }
    void Close() override { m_inner.Close(); }
    int Transfer(uint32_t code, std::span<uint16_t> words) override {
        // The inner transfer runs first, because the replies come back in the same words that
        // carried the request. Hashing before it would cover the request alone. The return value
        // goes in too, so a transfer that starts to fail changes the hash even if its words stay
        // the same.
        const int result = m_inner.Transfer(code, words);
        m_hash.AddValue(m_clock.Tick32());
        m_hash.AddValue(code);
        m_hash.AddValue(result);
        m_hash.Add(words.data(), words.size_bytes());
        return result;
    }

private:
    plat::IPifDriver& m_inner;
    plat::Clock& m_clock;
    Fnv& m_hash;
};

// A complete instrument wired to the simulated board, with its own clock, data folder and hash.
// The instrument gets the HashingPif in place of the hardware's own driver, while the analogue
// input and the calibrator link go to it directly and stay out of the transfer hash.
class Rig {
public:
    Rig() {
        const sim::ScenarioResult loaded = sim::LoadScenario("ynd11_oltc");
        m_hw = sim::BuildHardware(m_clock, *loaded.scenario);
        m_pif = std::make_unique<HashingPif>(m_hw->Pif(), m_clock, m_hash);
        m_instrument = std::make_unique<CInstrument>(
            CInstrumentSeams{*m_pif, &m_hw->Ain(), &m_hw->CalibratorLink()},
            CInstrument::Drive::Stepped);
    }

    CMeasSystem& System() { return m_instrument->System(); }
    bool InStandby() const {
        return m_instrument->Core().GetStatus() == CInstrCore::STATUS_STANDBY;
    }
    // Steps the instrument until done() is true or limitMs runs out, and returns false if the
    // condition was not reached. The live values are hashed whenever StepUntil asks for the
    // condition, so the poll interval is part of what the hash measures.
    bool RunUntil(CInstrument::Poll poll, const std::function<bool()>& done, int64_t limitMs) {
        return m_instrument->StepUntil(
            m_clock, poll,
            [&] {
                // Hashed before the condition is tested, so the values at the moment it becomes
                // true are included.
                HashValues();
                return done();
            },
            limitMs);
    }
    [[nodiscard]] uint64_t Hash() const { return m_hash.Value(); }
    [[nodiscard]] double SimSeconds() const {
        return static_cast<double>(m_clock.MonotonicNs()) * 1e-9;
    }

private:
    // The order of the fields is part of the hash: adding, removing or moving one changes the
    // hashes of each run, even when the simulator behaves as before.
    void HashValues() {
        CMeasSystem& system = System();
        system.CopyLiveValues();
        const LiveSnapshot& live = system.GetLive();
        m_hash.AddValue(live.resistance);
        m_hash.AddValue(live.current);
        m_hash.AddValue(live.tapVoltage);
        m_hash.AddValue(live.demagFlux);
        m_hash.AddValue(system.GetRunState());
        m_hash.AddValue(system.IsStable());
    }

    // Members are built from top to bottom and destroyed in reverse, and the order matters. The
    // folder, the clock and its scope exist before the hardware and the instrument are made. The
    // instrument goes first at the end, then the HashingPif it refers to, then the hardware behind
    // that.
    testkit::TempDataRoot m_root{"bench-data"};
    plat::VirtualClock m_clock;
    plat::ClockScope m_clockScope{m_clock};
    Fnv m_hash;
    std::unique_ptr<sim::Hardware> m_hw;
    std::unique_ptr<HashingPif> m_pif;
    std::unique_ptr<CInstrument> m_instrument;
};

// Prints the hash only for a run that went through its stages. A run that timed out is reported as
// an error and prints no line, since its hash would cover a shorter run and could not be compared.
void Publish(benchmark::State& state, const char* name, Rig& rig, bool ended) {
    if (!ended) {
        state.SkipWithError("the run did not end in standby");
        return;
    }
    std::printf("%s hash %016llx after %.3f simulated s\n", name,
                static_cast<unsigned long long>(rig.Hash()), rig.SimSeconds());
    state.counters["sim_s"] = rig.SimSeconds();
}

void BM_WindingResistanceTransfers(benchmark::State& state) {
    for (auto _ : state) {
        // A new rig for each iteration, so that hash, clock and instrument start afresh.
        Rig rig;
        CMeasSystem& system = rig.System();
        const auto poll = &CMeasSystem::UpdateRunStateRes;
        bool ended = rig.RunUntil(
            poll, [&] { return rig.InStandby(); }, 10'000);
        system.SetCoreOption(0.0003f);
        // The stages are chained with &&, so a failed one keeps the later waits from running. The
        // first wait allows 10 s to reach standby, the second 600 s for a stable reading, and the
        // third 600 s to return to standby after RequestNext.
        ended =
            ended && system.StartResistance(1, 5.0f, false) == 1 &&
            rig.RunUntil(
                poll, [&] { return system.GetRunState() == RUN_MEASURING && system.IsStable(); },
                600'000);
        system.RequestNext();
        ended = ended && rig.RunUntil(
                             poll, [&] { return rig.InStandby(); }, 600'000);
        Publish(state, "winding resistance", rig, ended);
    }
}
// One iteration, because the run is deterministic work to be hashed, not a short operation to be
// averaged; more iterations would repeat the printed line.
BENCHMARK(BM_WindingResistanceTransfers)->Unit(benchmark::kSecond)->Iterations(1);

void BM_TurnsRatioTransfers(benchmark::State& state) {
    for (auto _ : state) {
        Rig rig;
        CMeasSystem& system = rig.System();
        const auto poll = &CMeasSystem::UpdateRunState;
        // The instrument is already in standby when the ratio run is started. The third stage
        // therefore waits for it to leave standby; without it, the last wait could succeed at once
        // and hash a run that had not begun.
        bool ended = rig.RunUntil(
                         poll, [&] { return rig.InStandby(); }, 10'000) &&
                     testkit::StartYNd11Ratio(system) &&
                     rig.RunUntil(
                         poll, [&] { return !rig.InStandby(); }, 10'000) &&
                     rig.RunUntil(
                         poll, [&] { return rig.InStandby(); }, 300'000);
        system.EvaluateTrResults();
        const RatioSnapshot& results = system.GetRatioResults();
        // The results get a hash of their own, so a change in the evaluation can be told from a
        // change in the transfers.
        Fnv values;
        values.AddValue(results.ratio);
        values.AddValue(results.ratioScaled);
        values.AddValue(results.ratioPhase);
        values.AddValue(results.phase);
        values.AddValue(results.phaseCurrent);
        values.AddValue(results.vgd.afAngle);
        values.AddValue(results.vgd.anConsist);
        values.AddValue(results.pairs);
        std::printf("turns ratio results hash %016llx, ratio %.9g\n",
                    static_cast<unsigned long long>(values.Value()),
                    static_cast<double>(results.ratio[0]));
        Publish(state, "turns ratio", rig, ended);
    }
}
BENCHMARK(BM_TurnsRatioTransfers)->Unit(benchmark::kSecond)->Iterations(1);

void BM_StandbyTransfers(benchmark::State& state) {
    constexpr double kStandbySeconds = 600.0;
    for (auto _ : state) {
        Rig rig;
        const auto poll = &CMeasSystem::UpdateRunState;
        // The target is the clock's reading, so time already spent on power-up counts towards the
        // 600 s. The closing InStandby() makes sure the instrument has not left standby by the
        // end.
        const bool ended = rig.RunUntil(
                               poll, [&] { return rig.InStandby(); }, 10'000) &&
                           rig.RunUntil(
                               poll, [&] { return rig.SimSeconds() >= kStandbySeconds; },
                               static_cast<int64_t>(kStandbySeconds * 1000.0)) &&
                           rig.InStandby();
        Publish(state, "standby", rig, ended);
    }
}
BENCHMARK(BM_StandbyTransfers)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
