// The calibration the program gives a new data root belongs to the simulated front end: a
// turns ratio reads the scenario's turns and phase as shipped. A data root that already has a
// calibration keeps it.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "apps/ratio/AppTRLive.h"
#include "foundation/ConfigIni.h"
#include "instrument/assembly/Instrument.h"
#include "instrument/meas/InstrumentGlobals.h"
#include "instrument/meas/MeasSystem.h"
#include "platform/base/DataRoot.h"
#include "testkit/RatioRuns.h"
#include "tests/program/TestProgram.h"

namespace program_test {
namespace {

// Turns per phase of the YNd11 preset at its nominal tap.
constexpr double kTurns = 3.0242;

bool CoreInStandby(TestProgram& program) {
    return program.Root().Instrument().Core().GetStatus() == CInstrCore::STATUS_STANDBY;
}

bool RatioCorrectionsAre(TestProgram& program, const CRatioTable& amp, const CRatioTable& phase) {
    return program.Driver().Read<bool>([&] {
        const CCalibValues& values = program.Root().Instrument().Core().GetConfig().GetValues();
        return values.m_afRatioAmp == amp && values.m_afRatioPhase == phase;
    });
}

TEST(ShippedCalibration, ATurnsRatioOnANewDataRootReadsTheTurnsAndPhaseAsShipped) {
    TestProgram program;
    ASSERT_TRUE(program.IsRunning());
    EXPECT_TRUE(RatioCorrectionsAre(program, CRatioTable{}, CRatioTable{}));
    ASSERT_TRUE(program.RunUntil([&] { return CoreInStandby(program); }, 20'000));
    // A turns ratio of the YNd11 connections, one phase after another.
    ASSERT_TRUE(
        program.Driver().Read<bool>([] { return testkit::StartYNd11Ratio(*theMeasSystem); }));
    ASSERT_TRUE(program.RunUntil([&] { return !CoreInStandby(program); }, 10'000));
    ASSERT_TRUE(program.RunUntil([&] { return CoreInStandby(program); }, 300'000));
    EXPECT_EQ(program.Driver().Read<int>(
                  [&] { return program.Root().Instrument().Core().GetErrorBits(); }),
              0);
    const TrLiveBlock block = program.Driver().Read<TrLiveBlock>(
        [] { return TakeTrLiveBlock(*theMeasSystem, false, 0); });
    for (size_t p = 0; p < 3; ++p) {
        SCOPED_TRACE(p);
        EXPECT_NEAR(block.RatioTurns[p], kTurns, kTurns * 0.001);
        EXPECT_LT(std::fabs(block.Phase[p]), 0.05f);
    }
}

TEST(ShippedCalibration, ADataRootWithACalibrationKeepsIt) {
    TestProgram program({.prepare = [](const std::filesystem::path& root) {
        plat::DataRoot data(root);
        ASSERT_TRUE(data.Prepare());
        plat::DataRootScope scope(data);
        // A real instrument's calibration, as the instrument itself writes it where none is.
        CConfigIni config;
        ASSERT_EQ(config.Load(), CONFIG_STATE_DEFAULTS);
    }});
    ASSERT_TRUE(program.IsRunning());
    EXPECT_TRUE(RatioCorrectionsAre(program, DefaultRatioAmpCorr(), DefaultRatioPhaseCorr()));
}

}  // namespace
}  // namespace program_test
