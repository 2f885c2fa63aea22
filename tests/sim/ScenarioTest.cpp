// Scenario files and presets, the hardware they build, and the runtime switch panel.
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/TextCodec.h"
#include "platform/base/VirtualClock.h"
#include "sim/ControlPanel.h"
#include "sim/Scenario.h"
#include "testkit/TempFolder.h"

namespace sim {
namespace {

// Runs scenario names, text and files through the loader and checks the values or the refusal they
// give, then builds simulated hardware from loaded scenarios and sends switch lines to a
// ControlPanel on it. Where a test needs a good scenario, its result goes through Loaded, which
// reports the loader's error and hands back a default Scenario on failure; tests of refusals read
// the ScenarioResult themselves. The panel tests build in a fixed order: clock, hardware on the
// clock, panel on the hardware. Tests share no state, but within one test the lines act one after
// another on the same panel.
Scenario Loaded(const ScenarioResult& result) {
    // EXPECT rather than ASSERT, because gtest's fatal checks return without a value and so cannot
    // stand in a function that returns a Scenario. The caller runs on after a failure, with
    // defaults.
    EXPECT_TRUE(result.scenario) << result.error;
    return result.scenario ? *result.scenario : Scenario{};
}

TEST(ScenarioTest, EveryPresetLoadsAndBuildsItsHardware) {
    // Declared outside the loop so that it outlives the hardware built on it for each preset.
    plat::VirtualClock clock;
    for (std::string_view name : PresetNames()) {
        SCOPED_TRACE(std::string(name));
        const ScenarioResult result = LoadScenario(name);
        // Stops the whole test at the first preset that fails to load, since the lines below
        // dereference the scenario.
        ASSERT_TRUE(result.scenario) << result.error;
        EXPECT_EQ(result.scenario->name, name);
        auto hardware = BuildHardware(clock, *result.scenario);
        EXPECT_TRUE(hardware->Pif().Open());
    }
}

TEST(ScenarioTest, PresetValuesAreTheDesignsDevices) {
    // Loaded returns by value; binding the result to a const reference keeps the temporary alive
    // to the end of the test.
    const Scenario& ynd11 = Loaded(LoadScenario("ynd11_oltc"));
    EXPECT_EQ(ynd11.dut, DutKind::Transformer);
    EXPECT_EQ(ynd11.transformer.hv.connection, Connection::Yn);
    EXPECT_EQ(ynd11.transformer.lv.connection, Connection::D);
    EXPECT_EQ(ynd11.transformer.clock, 11);
    EXPECT_EQ(ynd11.transformer.tap.positions, 17);
    EXPECT_EQ(ynd11.tapChanger.position, 9);
    EXPECT_EQ(ynd11.tapChanger.kind, TapChangerKind::OnLoad);
    EXPECT_DOUBLE_EQ(ynd11.tapChanger.transitionOhms, 3.0);
    EXPECT_DOUBLE_EQ(ynd11.saturation.remanence, 0.6);
    // R_HV phase = 0.532 + (17 - p) x 0.0085 Ohm.
    EXPECT_NEAR(ynd11.transformer.hv.phaseOhms +
                    (ynd11.transformer.tap.nominal - 1) * ynd11.transformer.tap.ohmsPerStep,
                0.532 + 16 * 0.0085, 1e-12);

    const Scenario& dyn5 = Loaded(LoadScenario("dyn5_dist"));
    EXPECT_EQ(dyn5.transformer.lv.material, Material::Aluminium);
    EXPECT_EQ(dyn5.tapChanger.kind, TapChangerKind::OffCircuit);
    // The expected turns ratio sets the full HV rated voltage against the LV rated voltage divided
    // by the root of 3, the voltage across one star-connected winding. Rated voltages in the ratio
    // 50 to 1 give 50 x 1.7321 = 86.603.
    EXPECT_NEAR(dyn5.transformer.hv.ratedVolts / (dyn5.transformer.lv.ratedVolts / std::sqrt(3.0)),
                86.603, 1e-3);

    const Scenario& box = Loaded(LoadScenario("resistor_box"));
    EXPECT_EQ(box.dut, DutKind::ResistorBox);
    EXPECT_EQ(box.fixture, FixtureKind::Classic);
    EXPECT_DOUBLE_EQ(box.resistorBox.r2, 0.1);

    // The preset regulates the HV winding; the next check adds one line to the same preset to show
    // that the choice follows the key and is not fixed.
    EXPECT_EQ(ynd11.transformer.tap.winding, RegulatedWinding::Hv);
    EXPECT_EQ(Loaded(ParseScenario("preset=ynd11_oltc\noltc.winding=lv\n", "lv.scn"))
                  .transformer.tap.winding,
              RegulatedWinding::Lv);

    EXPECT_EQ(Loaded(LoadScenario("cal_current")).fixture, FixtureKind::CalCurrent);
    EXPECT_EQ(Loaded(LoadScenario("no_dut")).dut, DutKind::None);
}

// Every shipped scenario file is a preset of its name, word for word, and nothing else is.
TEST(ScenarioTest, EveryShippedFileIsThePresetOfItsName) {
    // The scenarios folder is a sibling of the resource folder. The macro must hold a path without
    // a trailing slash, because parent_path of "a/res/" is "a/res" and not "a".
    const std::filesystem::path folder =
        std::filesystem::path(TESTSET_RESOURCE_DIR).parent_path() / "scenarios";
    std::vector<std::string> files;
    // The iterator throws if the folder is missing, which gtest reports as a failure, so an absent
    // folder cannot pass as an empty one.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".scn") {
            continue;
        }
        const std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        files.push_back(name);
        // Binary mode keeps the line ends as they are on disk; a translated CRLF would hide or
        // fake a difference in the comparison with the preset's text.
        std::ifstream file(entry.path(), std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        EXPECT_EQ(PresetText(name), text.str());
        const ScenarioResult byName = LoadScenario(name);
        ASSERT_TRUE(byName.scenario) << byName.error;
        EXPECT_EQ(byName.scenario->name, name);
    }
    // The names come as views; they are copied into strings so that the list can be compared
    // directly with the one gathered from the folder.
    const std::vector<std::string_view> names = PresetNames();
    std::vector<std::string> presets(names.begin(), names.end());
    // A directory is walked in no set order, so both lists are sorted before they are compared.
    std::sort(files.begin(), files.end());
    std::sort(presets.begin(), presets.end());
    // The loop above starts from the files and cannot notice a preset that has no file. Comparing
    // the whole lists catches that as well as a file without a preset.
    EXPECT_EQ(presets, files);
    EXPECT_TRUE(std::find(files.begin(), files.end(), "ynd11_temp_rise") != files.end());
}

TEST(ScenarioTest, PresetFirstThenLaterLinesOverrideWithKeysInAnyCase) {
    // The text mixes CRLF and LF ends, spaces around '=', keys in mixed case and comments with and
    // without a space before '#'. The preset stands on the fourth line, after two keys it must not
    // override, so the loader has to apply it first wherever it is written.
    const Scenario& scenario =
        Loaded(ParseScenario("# a comment\r\n"
                             "SIM.Seed = 42\r\n"
                             "Dut.HV.Phase_Ohms=0.7  # over the preset's 0.600\r\n"
                             "preset=ynd11_oltc\r\n"
                             "\r\n"
                             "sim.noise=ideal#no noise\r\n"
                             "node.1=unplugged\n"
                             "probe.int.2=65.5\n"
                             "fault.ovp=sustained\n",
                             "test.scn"));
    EXPECT_EQ(scenario.seed, 42u);
    // The preset's own value is 0.600 and its line comes later in the text, yet 0.7 wins. Applying
    // lines strictly from top to bottom would give 0.600.
    EXPECT_DOUBLE_EQ(scenario.transformer.hv.phaseOhms, 0.7);
    // The file does not set the clock, so 11 can only come from the preset.
    EXPECT_EQ(scenario.transformer.clock, 11);
    EXPECT_EQ(scenario.noise, NoiseProfile::Ideal);
    // The name is the one passed to ParseScenario, even though the text names a preset; a scenario
    // loaded by its preset name carries that name instead.
    EXPECT_EQ(scenario.name, "test.scn");
    // The node, probe and fault lines are kept as switches, in file order and apart from the
    // model's values. The size is asserted first because the next line indexes the list.
    ASSERT_EQ(scenario.switches.size(), 3u);
    EXPECT_EQ(scenario.switches[1].text, "probe.int.2=65.5");
}

TEST(ScenarioTest, HeatingIsGivenInKilowattsAndTimeConstantsInSeconds) {
    const Scenario& scenario =
        Loaded(ParseScenario("preset=ynd11_oltc\nthermal.heating_kw=250\n"
                             "thermal.winding_tau_s=300\nthermal.oil_tau_s=900\n",
                             "test.scn"));
    // The key is in kilowatts and the field in watts: 250 becomes 250000. The two time constants
    // below are stored without conversion.
    EXPECT_DOUBLE_EQ(scenario.transformer.thermal.heatingWatts, 250000.0);
    EXPECT_DOUBLE_EQ(scenario.transformer.thermal.windingTauSeconds, 300.0);
    EXPECT_DOUBLE_EQ(scenario.transformer.thermal.oilTauSeconds, 900.0);
}

// A preset's text with one of its lines left out.
std::string PresetWithout(std::string_view preset, std::string_view line) {
    std::string text(PresetText(preset));
    // The line must occur in the preset and should be given with its newline, or a blank line
    // stays behind. If it is not found, find gives npos and erase throws, so a changed preset
    // fails the test instead of passing its text on unaltered. Only the first occurrence is
    // removed.
    text.erase(text.find(line), line.size());
    return text;
}

// Each scenario text either loads (message nullptr) or stops the load with a message that names
// where and why.
TEST(ScenarioTest, LinesLoadOrStopTheLoadNamingKeyAndLine) {
    // The text is a std::string and not a literal pointer because one case builds its text with
    // PresetWithout.
    struct Case {
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {"preset=no_dut\n\ndut.colour=red\n", "s.scn, line 3: key 'dut.colour': unknown key"},
        {"sim.seed=-1\n", "s.scn, line 1: key 'sim.seed'"},
        {"dut.r1=0\n", "line 1: key 'dut.r1': expected a number from 1e-06 to 1e+06"},
        {"dut=transformer\ndut.hv.phase_ohms=nan\n", "s.scn, line 2: key 'dut.hv.phase_ohms'"},
        {"dut.clock=12\n", "line 1: key 'dut.clock'"},
        {"fixture=bench\n", "line 1: key 'fixture': expected one of standard"},
        {"preset=ynd22\n",
         "s.scn, line 1: key 'preset': no preset named 'ynd22'; the presets are cal_current, "
         "cal_voltage, dd0_dist, dyn11_power, dyn5_dist, no_dut, ratio_reference, resistor_box, "
         "single_phase, ynd11_oltc, ynd11_temp_rise, yyn0_dist, yzn11_dist"},
        {"just words\n", "line 1: 'just words' is not a key=value line"},
        {"fault.ovp=maybe\n", "line 1: key 'fault.ovp': switch 'fault.ovp' takes pulse"},
        {"calibrator.volts=1\n", "line 1: key 'calibrator.volts': unknown key"},
        // Yy with an odd clock cannot be wound.
        {"preset=ynd11_oltc\n# Yy11\ndut.lv.connection=yn\n",
         "s.scn, line 3: key 'dut.lv.connection'"},
        {"preset=ynd11_oltc\ndut.lv.connection=yn\ndut.clock=1\n",
         "s.scn, line 3: key 'dut.clock'"},
        {"preset=ynd11_oltc\noltc.position=18\n", "line 2: key 'oltc.position': position beyond"},
        {"preset=dyn5_dist\noltc.nominal=6\n",
         "line 2: key 'oltc.nominal': nominal position beyond"},
        {"dut=none\nfixture=op\xe9n\n", "s.scn, line 2: a character outside plain ASCII"},
        {"preset=ynd11_oltc\nthermal.heating_kw=250\nprobe.int.1=winding\n", nullptr},
        {"preset=ynd11_oltc\nthermal.heating_kw=-1\n",
         "line 2: key 'thermal.heating_kw': expected a number from 0 to 100000"},
        {"preset=resistor_box\nthermal.heating_kw=1\n", "line 2: key 'thermal.heating_kw'"},
        {"preset=ynd11_oltc\nthermal.oil_tau_s=0\n",
         "line 2: key 'thermal.oil_tau_s': expected a number from 10 to 1e+06"},

        // A trailing comment is no part of the value.
        {"preset=resistor_box  # the classic box\ndut.r1 = 0.02# doubled\n", nullptr},
        {"dut.r1=0 # none\n", "line 1: key 'dut.r1': expected a number from 1e-06"},

        // Missing keys are named, at the line that chose what needs them.
        {"# a bare transformer\ndut=transformer\ndut.rated_va=1e6\n",
         "s.scn, line 2: dut=transformer needs keys 'dut.uk_percent', 'dut.clock', "
         "'dut.hv.connection', 'dut.hv.rated_v', 'dut.hv.phase_ohms', 'dut.lv.connection', "
         "'dut.lv.rated_v' and 'dut.lv.phase_ohms', which are missing"},
        {PresetWithout("single_phase", "dut.uk_percent=3.5\n"),
         "s.scn, line 3: dut=transformer needs key 'dut.uk_percent', which is missing"},
        {"preset=single_phase\noltc=on_load\noltc.positions=5\noltc.nominal=3\n"
         "oltc.position=3\noltc.step_percent=2.5\n",
         "s.scn, line 2: oltc=on_load needs key 'oltc.transition_ohms', which is missing"},
        {"preset=ynd11_oltc\noltc=off_circuit\n", nullptr},
        // The regulated winding, and what its taps leave of it.
        {"preset=ynd11_oltc\noltc.winding=tv\n",
         "s.scn, line 2: key 'oltc.winding': expected one of hv, lv"},
        {"preset=single_phase\noltc.winding=lv\n",
         "s.scn, line 2: key 'oltc.winding' does not apply to oltc=none"},
        {"preset=dyn5_dist\noltc.winding=lv\noltc.ohms_per_step=0.01\n",
         "s.scn, line 3: key 'oltc.ohms_per_step': a tap position gives no turns or a negative "
         "resistance"},
        // A ratio reference names the voltage of every position.
        {"preset=dyn5_dist\noltc.tap_volts=420, 410,400,390,380\n", nullptr},
        {"preset=dyn5_dist\noltc.tap_volts=420,410,400\n",
         "s.scn, line 2: key 'oltc.tap_volts': the tap voltages must name each of the 5 "
         "positions"},
        {"preset=dyn5_dist\noltc.tap_volts=420,,400,390,380\n",
         "s.scn, line 2: key 'oltc.tap_volts': expected a number from 1e-06 to 2e+06 or several"},
        {"preset=dyn5_dist\noltc.tap_volts=420,410,400,390,0\n",
         "s.scn, line 2: key 'oltc.tap_volts': expected a number"},
        {"preset=single_phase\noltc.tap_volts=230\n",
         "s.scn, line 2: key 'oltc.tap_volts' does not apply to oltc=none"},

        // A key set twice in a file is a mistake; over the preset it is the point.
        {"dut=none\nfixture=open\n\nFixture = standard\n",
         "s.scn, line 4: key 'fixture' is set twice, on lines 2 and 4"},
        {"preset=no_dut\npreset=no_dut\n",
         "s.scn, line 2: key 'preset' is set twice, on lines 1 and 2"},
        {"preset=no_dut\nfault.stuck_relay=22:open\nfault.stuck_relay=20:open\n"
         "fault.stuck_relay=22:closed\n",
         "s.scn, line 4: key 'fault.stuck_relay' for 22 is set twice, on lines 2 and 4"},
        {"preset=ynd11_oltc\nfault.open=H0:current\nfault.open=X0:sense\nfixture=open\n", nullptr},

        // A key of another device than the one chosen.
        {"preset=resistor_box\n\ndut.rated_va=1e6\n",
         "s.scn, line 3: key 'dut.rated_va' does not apply to dut=resistor_box"},
        {"preset=ynd11_oltc\ndut.r1=1\n",
         "s.scn, line 2: key 'dut.r1' does not apply to dut=transformer"},
        {"core.knee=1.3\ndut=none\n", "s.scn, line 1: key 'core.knee' does not apply to dut=none"},
        {"preset=dyn5_dist\noltc.transition_ohms=3\n",
         "s.scn, line 2: key 'oltc.transition_ohms' does not apply to oltc=off_circuit"},
        {"preset=single_phase\noltc.positions=5\n",
         "s.scn, line 2: key 'oltc.positions' does not apply to oltc=none"},
        // The preset's own keys for the device the file replaces drop out.
        {"preset=ynd11_oltc\ndut=resistor_box\nfixture=classic\n", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The name given here is the "s.scn" that the expected messages begin with.
        const ScenarioResult result = ParseScenario(c.text, "s.scn");
        // Handled before the search below, because passing a null pointer to find is undefined.
        if (c.message == nullptr) {
            EXPECT_TRUE(result.scenario) << result.error;
            continue;
        }
        EXPECT_FALSE(result.scenario);
        EXPECT_NE(result.error.find(c.message), std::string::npos) << result.error;
    }
}

TEST(ScenarioTest, Utf16FilesLoadAndMissingFilesAreNamed) {
    const testkit::TempFolder dir("scenario");
    {
        // The inner block closes the stream, so the text is flushed to disk before LoadScenario
        // opens the file.
        std::ofstream file(dir / "wide.scn", std::ios::binary);
        // UTF-16 puts each of these characters in two bytes. Binary mode matters because a newline
        // translation would insert a single byte and shift all that follows.
        file << plat::EncodeUtf16Le(L"preset=resistor_box\r\ndut.r3=2.5\r\n", plat::Bom::With);
    }
    // LoadScenario takes a path here and a preset's name elsewhere. The value 2.5 comes from the
    // file's second line, so both lines were decoded.
    EXPECT_DOUBLE_EQ(Loaded(LoadScenario((dir / "wide.scn").string())).resistorBox.r3, 2.5);
    const ScenarioResult missing = LoadScenario((dir / "none.scn").string());
    EXPECT_FALSE(missing.scenario);
    EXPECT_NE(missing.error.find("none.scn"), std::string::npos);
    // A misspelt preset is no file either; the presets are named.
    const ScenarioResult misspelt = LoadScenario("ynd_11oltc");
    EXPECT_FALSE(misspelt.scenario);
    // With no folder or extension in the name, the message still quotes it as typed. Only the
    // start of the preset list is checked, so presets sorted after these three can be added
    // without touching this test.
    EXPECT_NE(misspelt.error.find("scenario ynd_11oltc: "), std::string::npos) << misspelt.error;
    EXPECT_NE(misspelt.error.find("presets cal_current, cal_voltage, dd0_dist"), std::string::npos)
        << misspelt.error;
}

// One switch line for the panel and what it answers: nullptr where it takes the line, else a
// part of its refusal.
struct PanelLine {
    const char* line;
    const char* refusal;
};

// N is deduced from the array passed by reference, so a table can grow without a count to keep in
// step.
template <size_t N>
void ExpectPanelAnswers(ControlPanel& panel, const PanelLine (&cases)[N]) {
    // The lines go to one panel in table order, so each meets the state the earlier ones left.
    // Keep that in mind when inserting or moving a line.
    for (const PanelLine& c : cases) {
        SCOPED_TRACE(c.line);
        // Apply gives nothing when it takes the line and the refusal's text otherwise. An accepted
        // line where a refusal was expected becomes "" through value_or, in which the expected
        // part is not found, so the check fails without reading an empty result. In the accepting
        // branch, *refusal is evaluated only when the check has failed, when there is a text to
        // read.
        const auto refusal = panel.Apply(c.line);
        if (c.refusal == nullptr)
            EXPECT_FALSE(refusal) << *refusal;
        else
            EXPECT_NE(refusal.value_or("").find(c.refusal), std::string::npos)
                << refusal.value_or("(accepted)");
    }
}

TEST(ControlPanelTest, SwitchLinesActOrSayWhyNot) {
    plat::VirtualClock clock;
    auto hardware = BuildHardware(clock, Loaded(LoadScenario("ynd11_oltc")));
    // The panel works on the hardware by reference; being declared last, it is destroyed before
    // the hardware and the clock.
    ControlPanel panel(*hardware);
    // Refusals come in two kinds: a known switch with a bad value says what it takes, while a name
    // or index that does not exist is an unknown switch, so probe.int.5 is taken and probe.int.6
    // is unknown. Limits are tried on both sides where cheap: a stall of 1 ms is taken, 0 is not.
    // fault.swap accepts several pairs, but no terminal twice (X3 in "X1:X3,X3:X2") and no
    // trailing comma.
    const PanelLine cases[] = {
        {"interlock=open", nullptr},
        {" interlock = closed ", nullptr},
        {"emergency=pressed", nullptr},
        {"emergency=released", nullptr},
        {"lv_short=on", nullptr},
        {"lv_short=off", nullptr},
        {"fault.ovp=pulse", nullptr},
        {"fault.adc_link=ch2", nullptr},
        {"fault.adc_link=off", nullptr},
        {"fault.stuck_relay=22:open", nullptr},
        {"fault.stuck_relay=22:off", nullptr},
        {"fault.ac_offset=1.5", nullptr},
        {"fault.current_drift=-0.02", nullptr},
        {"fault.current_drift=2", "switch 'fault.current_drift' takes amperes from -1 to 1"},
        {"fault.stall_ms=1", nullptr},
        {"fault.stall_ms=0", "switch 'fault.stall_ms' takes milliseconds from 1 to 10000"},
        {"fault.watchdog=off", nullptr},
        {"port_fail=off", nullptr},
        {"ambient_c=25", nullptr},
        {"probe.int.5=unplugged", nullptr},
        {"probe.node.3.7=40", nullptr},
        {"probe.int.1=winding", nullptr},
        {"probe.node.0.2=rad_top", nullptr},
        {"probe.int.1=attic", "switch 'probe.int.1' takes degrees Celsius"},
        {"node.0=unplugged", nullptr},
        {"interlock=ajar", "switch 'interlock' takes open or closed, not 'ajar'"},
        {"fault.stuck_relay=40:open", "switch 'fault.stuck_relay' takes"},
        {"fault.adc_link=ch4", "switch 'fault.adc_link' takes"},
        {"probe.int.6=20", "unknown switch 'probe.int.6'"},
        {"node.4=plugged", "unknown switch 'node.4'"},
        {"tap=up", nullptr},
        {"tap=9", nullptr},
        {"tap=sideways", "switch 'tap' takes up, down or a position, not 'sideways'"},
        {"heating_kw=250", nullptr},
        {"heating_kw=-1", "switch 'heating_kw' takes"},
        {"fixture=standard", nullptr},
        {"fixture=bench", "no fixture 'bench'"},
        {"fault.swap=X1:X3", nullptr},
        {"fault.swap=off", nullptr},
        {"fault.swap=H0:X0,H1:X1,H2:X2,H3:X3", nullptr},
        {"fault.swap=X1:X3,X3:X2", "a terminal is named twice"},
        {"fault.swap=X1:X4", "switch 'fault.swap' takes"},
        {"fault.swap=X1:X3,", "switch 'fault.swap' takes"},
        {"fault.open=H0:current", nullptr},
        {"fault.open=H0:off", nullptr},
        {"fault.open=X3:sense", nullptr},
        {"fault.open=H4:sense", "switch 'fault.open' takes"},
        {"fault.open=H0", "switch 'fault.open' takes"},
        {"warp=9", "unknown switch 'warp'"},
        {"interlock", "'interlock' is not a name=value line"},
    };
    ExpectPanelAnswers(panel, cases);
}

// A setting copied from a scenario file works on the panel under its file name too; a file key
// that the panel cannot act on stays unknown to it.
TEST(ControlPanelTest, TakesTheScenarioFilesNames) {
    plat::VirtualClock clock;
    auto hardware = BuildHardware(clock, Loaded(LoadScenario("ynd11_oltc")));
    ControlPanel panel(*hardware);
    // Refusals quote the name that was typed, not the panel's shorter one. oltc.position is
    // narrower than tap: "up" is refused as no position. 40 is a well-formed position and gets the
    // tap changer's refusal instead, the preset having 17.
    const PanelLine cases[] = {
        {"thermal.heating_kw=250", nullptr},
        {"thermal.heating_kw=0", nullptr},
        {"thermal.heating_kw=-1",
         "switch 'thermal.heating_kw' takes kilowatts from 0 to 100000, not '-1'"},
        {"thermal.ambient_c=25", nullptr},
        {"thermal.ambient_c=150", "switch 'thermal.ambient_c' takes degrees Celsius"},
        {"oltc.position=12", nullptr},
        {"oltc.position=up", "switch 'oltc.position' takes a position, not 'up'"},
        {"oltc.position=40", "'oltc.position=40': the tap changer has no such position"},
        {"instrument.ac.dc_offset=1.5", nullptr},
        {"instrument.ac.dc_offset=60", "switch 'instrument.ac.dc_offset' takes volts"},
        {"thermal.oil_c=40", "unknown switch 'thermal.oil_c'"},
        {"oltc.positions=5", "unknown switch 'oltc.positions'"},
    };
    ExpectPanelAnswers(panel, cases);
}

// A tap command the device cannot take is answered with the reason.
TEST(ControlPanelTest, ARefusedTapCommandSaysWhy) {
    plat::VirtualClock clock;
    auto box = BuildHardware(clock, Loaded(LoadScenario("resistor_box")));
    // The whole message is compared, and value_or turns a wrongly accepted command into "", which
    // does not match. The same command is taken on the ynd11_oltc hardware, so the refusal here
    // comes from the device and not from the line.
    EXPECT_EQ(ControlPanel(*box).Apply("tap=up").value_or(""),
              "'tap=up': the device under test has no tap changer");
    // This device has a tap changer with positions up to 17, so 18 is the first one beyond its end
    // and gives the other reason.
    auto grid = BuildHardware(clock, Loaded(LoadScenario("ynd11_oltc")));
    EXPECT_EQ(ControlPanel(*grid).Apply("tap=18").value_or(""),
              "'tap=18': the tap changer has no such position");
}

TEST(ControlPanelTest, LvShortNeedsAFixtureWithBars) {
    plat::VirtualClock clock;
    // The resistor box preset uses the classic fixture. The line itself is well formed, and the
    // panel takes it with ynd11_oltc, so it is the fixture that decides.
    auto hardware = BuildHardware(clock, Loaded(LoadScenario("resistor_box")));
    ControlPanel panel(*hardware);
    EXPECT_EQ(panel.Apply("lv_short=on").value_or(""),
              "'lv_short=on': the fixture has no LV short bars");
}

// The panel's switches reach the safety board's alarm register.
TEST(ControlPanelTest, InterlockAndEmergencyShowInTheAlarmRegister) {
    plat::VirtualClock clock;
    auto hardware = BuildHardware(clock, Loaded(LoadScenario("no_dut")));
    // The link is opened before the first register read; without it the checks below would mean
    // nothing, so the test stops here.
    ASSERT_TRUE(hardware->Pif().Open());
    ControlPanel panel(*hardware);
    auto alarms = [&] {
        // One word serves both ways: it carries the register number 152 out and is overwritten by
        // the reply. It is set afresh in every call, since after a read it no longer holds the
        // register number.
        uint16_t word = 152;
        // A reply of one 16-bit word is expected to count as 2.
        EXPECT_EQ(hardware->Pif().Transfer(plat::IPifDriver::kReadCode, {&word, 1}), 2);
        // The alarm bits are in the high byte of the reply; the shift brings them down to where
        // the masks below apply.
        return word >> 8;
    };
    // The mask leaves other alarm bits out of the test. Both watched bits start clear, so what
    // shows later was set by the panel.
    EXPECT_EQ(alarms() & 0x06, 0);
    EXPECT_FALSE(panel.Apply("interlock=open"));
    // An open interlock sets 0x02 alone.
    EXPECT_EQ(alarms() & 0x06, 0x02);
    // Closed again before the emergency switch is pressed, so that bit 0x02 in the last check
    // cannot be left over from the open interlock.
    EXPECT_FALSE(panel.Apply("interlock=closed"));
    EXPECT_FALSE(panel.Apply("emergency=pressed"));
    // A pressed emergency switch shows both bits, 0x02 and 0x04, although the interlock switch is
    // closed. Code that reads this register cannot take 0x02 by itself as proof of an open
    // interlock.
    EXPECT_EQ(alarms() & 0x06, 0x06);
}

}  // namespace
}  // namespace sim
