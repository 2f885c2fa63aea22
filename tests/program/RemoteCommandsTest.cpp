// The definition, settings and result commands of the remote control in the whole program on
// the simulator, over loopback: every command in each of its forms and with one wrong argument
// count, and each reply or its silence, on the factory definition the program starts with.
#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "foundation/ConnectionCodes.h"
#include "foundation/DateTimeText.h"
#include "foundation/NoValue.h"
#include "instrument/TempSensors.h"
#include "instrument/meas/MeasCore.h"
#include "instrument/meas/MeasSystem.h"
#include "instrument/meas/ProbeTable.h"
#include "platform/base/TextCodec.h"
#include "testrecord/DutData.h"
#include "testrecord/LiveTest.h"
#include "testrecord/MeasDataHR.h"
#include "testrecord/MeasDataRis.h"
#include "testrecord/MeasDataTR.h"
#include "testrecord/SetupData.h"
#include "tests/program/RemoteMainDlgFixture.h"

namespace program_test {
namespace {

// One command and its reply; an empty reply is silence.
struct Exchange {
    // The text goes out without a line end, since Expect adds ";Testing?" and CR LF behind it. It
    // may hold several commands joined with ";", but a CR LF inside it would split the line.
    std::string_view command;
    // The reply includes the CR LF of its line, because Expect counts the newlines in it. Both
    // members are views: the text they refer to must outlive the table, which is why replies built
    // at run time are kept in named strings first.
    std::string_view reply;
};

// The tables of these tests are scripts, not sets of independent rows. A row sees what the rows
// before it have set, so a refused command is proved by the query that follows it and still reads
// the old value. Moving, adding or removing a row can change the expected reply of later ones.
class RemoteCommands : public RemoteMainDlgTest {
protected:
    // Each command with "Testing?" behind it on its line: the one line answered shows that a
    // command without reply was silent, and the next one finds what it set.
    void Expect(std::span<const Exchange> exchanges) {
        for (const Exchange& e : exchanges) {
            const std::string reply(e.reply);
            // The client has to know how many lines to wait for. A reply such as "HV,LV,TV\r\n"
            // holds one newline, so two lines are read; an empty reply gives one, the answer to
            // "Testing?".
            const int lines = static_cast<int>(std::count(reply.begin(), reply.end(), '\n')) + 1;
            // "DUT:SET:Lock?" with the reply "1\r\n" must give "1\r\n0\r\n" in total. Text from a
            // command expected to be silent would stand before the 0 and fail the comparison. The
            // 0 also means that no measurement is running, so this helper suits tables that start
            // none. A mismatch does not stop the loop, and rows after it may then fail as a
            // consequence.
            EXPECT_EQ(m_client.Ask(std::string(e.command) + ";Testing?\r\n", lines),
                      reply + "0\r\n")
                << e.command;
        }
    }
};

// The copy of the definition, before and after REN; its hand-over reaches the live definition.
TEST_F(RemoteCommands, DefinitionCommands) {
    // A list is taken whole or not at all: two winding names, eleven terminal labels or one
    // unknown material leave all the values as they were, while an empty name between commas
    // counts as a name. In VectorGroup the words ignore case and numbers may be hexadecimal, so
    // "d,yn,0x0B,-,0" reads back as "D,YN,11,-,0". The clock number must fit the pair: D,YN takes
    // 11 but not 10. Without a third winding the last field has to be 0, although the factory
    // definition reads -1 there.
    static constexpr Exchange kExchanges[] = {
        // Before the first REN the copy is the live definition; a set changes it, and REN takes
        // it afresh.
        {"DUT:SET:WindingName?", "HV,LV,TV\r\n"},
        {"DUT:SET:VectorGroup?", "YN,D,11,-,-1\r\n"},
        {"DUT:SET:Lock 1", ""},
        {"DUT:SET:Lock?", "1\r\n"},
        {"REN", ""},
        {"DUT:SET:Lock?", "0\r\n"},
        {"DUT:SET:Lock on", ""},
        {"DUT:SET:Lock  1", ""},
        {"DUT:SET:Lock 1,0", ""},
        {"DUT:SET:Lock? 1", ""},
        {"DUT:SET:Lock?", "0\r\n"},
        {"DUT:SET:Lock 1", ""},
        {"DUT:SET:Lock?", "1\r\n"},
        {"DUT:SET:WindingName?", "HV,LV,TV\r\n"},
        {"DUT:SET:WindingName Primary,Secondary", ""},
        {"DUT:SET:WindingName? HV", ""},
        {"DUT:SET:WindingName Primary,,Tert iary", ""},
        {"DUT:SET:WindingName?", "Primary,,Tert iary\r\n"},
        {"DUT:SET:TerminalName?", "A,B,C,N,a,b,c,n,Am,Bm,Cm,Nm\r\n"},
        {"DUT:SET:TerminalName 1U,1V,1W,1N,2U,2V,2W,2N,3U,3V,3W", ""},
        {"DUT:SET:TerminalName? 1", ""},
        {"DUT:SET:TerminalName 1U,1V,1W,1N,2U,2V,2W,2N,3U,3V,3W,3N", ""},
        {"DUT:SET:TerminalName?", "1U,1V,1W,1N,2U,2V,2W,2N,3U,3V,3W,3N\r\n"},
        {"DUT:SET:VectorGroup?", "YN,D,11,-,-1\r\n"},
        {"DUT:SET:VectorGroup? 1", ""},
        {"DUT:SET:VectorGroup D,YN,11,-", ""},
        {"DUT:SET:VectorGroup D,YN,12,-,0", ""},
        {"DUT:SET:VectorGroup D,YN,11,-,-1", ""},
        {"DUT:SET:VectorGroup D,YN,10,-,0", ""},
        {"DUT:SET:VectorGroup D,-,0,YN,1", ""},
        {"DUT:SET:VectorGroup Z,YN,1,-,0", ""},
        {"DUT:SET:VectorGroup I,I,3,I,0", ""},
        {"DUT:SET:VectorGroup D,I,1,-,0", ""},
        {"DUT:SET:VectorGroup?", "YN,D,11,-,-1\r\n"},
        {"DUT:SET:VectorGroup d,yn,0x0B,-,0", ""},
        {"DUT:SET:VectorGroup?", "D,YN,11,-,0\r\n"},
        {"DUT:SET:VectorGroup YN,YN,0,D,1", ""},
        {"DUT:SET:VectorGroup?", "YN,YN,0,D,1\r\n"},
        {"DUT:SET:VectorGroup I,I,6,I,5", ""},
        {"DUT:SET:VectorGroup?", "I,I,6,I,5\r\n"},
        {"DUT:SET:VectorGroup D,D,0,-,0", ""},
        {"DUT:SET:VectorGroup?", "D,D,0,-,0\r\n"},
        {"DUT:SET:TempCoeff?", "CopperIEC,CopperIEC,CopperIEC\r\n"},
        {"DUT:SET:TempCoeff Aluminium,CopperANSI", ""},
        {"DUT:SET:TempCoeff Aluminium,Copper,CopperIEC", ""},
        {"DUT:SET:TempCoeff? HV", ""},
        {"DUT:SET:TempCoeff aluminium,CopperANSI,CopperIEC", ""},
        {"DUT:SET:TempCoeff?", "Aluminium,CopperANSI,CopperIEC\r\n"},
        {"RemoteToLocal", ""},
    };
    Expect(kExchanges);
    // RemoteToLocal, the last row, has only been accepted at this point. The messages it causes
    // have to be handled before the live definition is compared.
    d.Settle();
    d.Do([] {
        // These are the values the last successful set of each kind left in the copy, so the
        // checks depend on the order of the rows above. The vector group, for example, is the
        // D,D,0 of the last set and not one of the earlier ones.
        const CDutData& dut = *theDutData;
        EXPECT_EQ(dut.m_strWindingName[0], L"Primary");
        EXPECT_EQ(dut.m_strWindingName[1], L"");
        // The twelve labels are stored four to a winding: index [2][3] is label 2 * 4 + 3 = 11
        // counted from 0, the last one sent, so a list cut short or shifted would show here.
        EXPECT_EQ(dut.m_strTerminal[2][3], L"3N");
        EXPECT_EQ(dut.m_nConnection[0], CONNECTION_D);
        EXPECT_EQ(dut.m_nConnection[1], CONNECTION_D);
        EXPECT_EQ(dut.m_nVectorGroup[1], 0);
        // The stored code of "Aluminium", which the script sent in lower case.
        EXPECT_EQ(dut.m_wWireMaterial[0], 2);
        EXPECT_EQ(dut.m_bLocked, 1);
    });
}

// The resistance settings of the copy, the stored results before any run, the live values at
// rest and the empty measuring sequence.
TEST_F(RemoteCommands, ResistanceCommands) {
    // The replies tell two cases apart: "-" is a valid question about a value that does not exist
    // yet, silence is a question with wrong arguments. RES:DATA:T? TV,3 gives "-", but TV,4 gives
    // nothing. The number of fields follows the arguments: nine for three windings of three
    // phases, three for one winding, one for a single phase. RES:SET:Phase:Select with a lone
    // number rewrites the flags of all three windings, while the form with a winding name changes
    // that winding alone.
    static constexpr Exchange kExchanges[] = {
        {"REN", ""},
        {"RES:SET:Mode?", "Auto\r\n"},
        {"RES:SET:Mode Classic2", ""},
        {"RES:SET:Mode Classic2R,1", ""},
        {"RES:SET:Mode? 1", ""},
        {"RES:SET:Mode classic2r", ""},
        {"RES:SET:Mode?", "Classic2R\r\n"},
        {"RES:SET:Mode Auto", ""},
        {"RES:SET:Mode?", "Auto\r\n"},
        {"RES:SET:YNZNMeas?", "PhNe\r\n"},
        {"RES:SET:YNZNMeas PhPh", ""},
        {"RES:SET:YNZNMeas PhPh,PhNe", ""},
        {"RES:SET:YNZNMeas?", "PhPh\r\n"},
        {"RES:SET:YNMode?", "PhPh\r\n"},
        {"RES:SET:YNMode PhNe", ""},
        {"RES:SET:YNMode", ""},
        {"RES:SET:YNMode?", "PhNe\r\n"},
        {"RES:SET:ConnClassic?", "Comb\r\n"},
        {"RES:SET:ConnClassic Sep", ""},
        {"RES:SET:ConnClassic? Sep", ""},
        {"RES:SET:ConnClassic?", "Sep\r\n"},
        {"RES:SET:Data:Recording?", "Auto\r\n"},
        {"RES:SET:Data:Recording Manual", ""},
        {"RES:SET:Data:Recording Manual,Auto", ""},
        {"RES:SET:Data:Recording?", "Manual\r\n"},
        {"RES:SET:Data:Stability?", "0.0003\r\n"},
        {"RES:SET:Data:Stability 0.2", ""},
        {"RES:SET:Data:Stability 0.00005", ""},
        {"RES:SET:Data:Stability 0.0001", ""},
        {"RES:SET:Data:Stability? 1", ""},
        {"RES:SET:Data:Stability?", "0.0001\r\n"},
        {"RES:SET:Temp:Ref?", "75.00\r\n"},
        {"RES:SET:Temp:Ref 200.5", ""},
        {"RES:SET:Temp:Ref nan", ""},
        {"RES:SET:Temp:Ref -100", ""},
        {"RES:SET:Temp:Ref -100,1", ""},
        {"RES:SET:Temp:Ref?", "-100.00\r\n"},
        {"RES:SET:Temp:Man?", "25.00\r\n"},
        {"RES:SET:Temp:Man 20.5", ""},
        {"RES:SET:Temp:Man", ""},
        {"RES:SET:Temp:Man?", "20.50\r\n"},
        {"RES:SET:Temp:Use?", "1,0,0,0,0,0,0\r\n"},
        {"RES:SET:Temp:Use 0,1,1,0,0,1", ""},
        {"RES:SET:Temp:Use 0,1,1,0,0,1,x", ""},
        {"RES:SET:Temp:Use? 1", ""},
        {"RES:SET:Temp:Use?", "1,0,0,0,0,0,0\r\n"},
        {"RES:SET:Temp:Use 0,1,1,0,0,1,1", ""},
        {"RES:SET:Temp:Use?", "0,1,1,0,0,1,1\r\n"},
        {"RES:SET:Temp:Enable?", "0\r\n"},
        {"RES:SET:Temp:Enable 1", ""},
        {"RES:SET:Temp:Enable 1,1", ""},
        {"RES:SET:Temp:Enable?", "1\r\n"},
        {"RES:SET:Winding:Select?", "HV-LV\r\n"},
        {"RES:SET:Winding:Select TV", ""},
        {"RES:SET:Winding:Select? HV", ""},
        {"RES:SET:Winding:Select lv-tv", ""},
        {"RES:SET:Winding:Select?", "LV-TV\r\n"},
        {"RES:SET:Current?", "HV,4.000;LV,12.000;TV,12.000\r\n"},
        {"RES:SET:Current LV,32", ""},
        {"RES:SET:Current TV,32.5", ""},
        {"RES:SET:Current Classic,1", ""},
        {"RES:SET:Current LV", ""},
        {"RES:SET:Current? LV", "32.000\r\n"},
        {"RES:SET:Current? LV,1", ""},
        {"RES:SET:Current?", "HV,4.000;LV,32.000;TV,12.000\r\n"},
        {"RES:SET:Phase:Select?", "HV,1,1,1;LV,1,1,1;TV,1,1,1\r\n"},
        // YN/d11: HV phase 2 is measured with the LV phase the pairing gives; TV is not used.
        {"RES:SET:Phase:Select 2", ""},
        {"RES:SET:Phase:Select?", "HV,0,1,0;LV,1,0,0;TV,0,0,0\r\n"},
        {"RES:SET:Phase:Select 4", ""},
        {"RES:SET:Phase:Select TV,1,0,1", ""},
        {"RES:SET:Phase:Select TV,1,0,2", ""},
        {"RES:SET:Phase:Select TV,1", ""},
        {"RES:SET:Phase:Select? TV", "1,0,1\r\n"},
        {"RES:SET:Phase:Select? TV,1", ""},
        {"RES:SET:Phase:Select?", "HV,0,1,0;LV,1,0,0;TV,1,0,1\r\n"},
        {"RES:DATA:R?", "-,-,-,-,-,-,-,-,-\r\n"},
        {"RES:DATA:U? LV", "-,-,-\r\n"},
        {"RES:DATA:I? Classic", "-,-,-\r\n"},
        {"RES:DATA:T? TV,3", "-\r\n"},
        {"RES:DATA:T? TV,4", ""},
        {"RES:DATA:R? HV,1,1", ""},
        {"RES:DATA:R", ""},
        {"RES:MEAS:I? 3", ""},
        {"RES:MEAS:R? 1,2", ""},
        {"RES:MEAS:U? 5", ""},
        {"RES:MEAS:T? 1", ""},
        {"RES:MEAS:T", ""},
        {"RES:MEAS:T?", "-1.00000e+02\r\n"},
        {"RES:MEAS:State?", "0,0,0,0\r\n"},
        {"RES:MEAS:State? 1", ""},
        {"RES:MEAS:Sequence?", "-,Nop,-,-;-,Nop,-,-;-,Nop,-,-;-,Nop,-,-;-,Nop,-,-;-,Nop,-,-;\r\n"},
        {"RES:MEAS:Sequence? 1", ""},
    };
    Expect(kExchanges);
}

// The test current takes what the screen's keypad takes, 0.05 to 32 A: a smaller one, 0 A
// among them, would be taken and then refuse every start as a broken current cable. A current
// refused leaves the one before.
TEST_F(RemoteCommands, TheTestCurrentTakesTheScreensRange) {
    struct Case {
        std::string_view current;
        // The current read back after the attempt, with three decimals: 5.000 where the attempt
        // was refused, because that is the value set just before it.
        std::string_view stored;
    };
    // The limits are tested from both sides: 0.0499 is refused and 0.05 taken, 32 taken and 32.01
    // refused. "nan" needs its own case because comparisons such as less than and greater than are
    // false for it, so a check that merely looks for values outside the range would let it pass.
    static constexpr Case kCases[] = {
        {"0", "5.000"},      {"-0", "5.000"},   {"0.001", "5.000"},
        {"0.0499", "5.000"}, {"-5", "5.000"},   {"nan", "5.000"},
        {"32.01", "5.000"},  {"0.05", "0.050"}, {"32", "32.000"},
    };
    ASSERT_EQ(m_client.Ask("REN;Testing?\r\n"), "0\r\n");
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.current);
        // Setting 5 first gives each case the same start, so the value of an earlier case cannot
        // make a later one pass. The two sets are silent and the query gives the one line that is
        // read. For "0.05" that line is "0.050", for "0" it is still "5.000".
        EXPECT_EQ(m_client.Ask("RES:SET:Current HV,5;RES:SET:Current HV," + std::string(c.current) +
                               ";RES:SET:Current? HV\r\n"),
                  std::string(c.stored) + "\r\n");
    }
}

// The demagnetisation and turns ratio settings of the copy, and the results before any run.
TEST_F(RemoteCommands, DemagnetisationRatioAndVectorGroupCommands) {
    // Refused values stand next to accepted ones to pin the limits: 101 cycles leave the old
    // value, while 0x64, which is 100, is taken; 0.2 V is refused and 0.25 V taken. DEM:DATA?
    // answers in pairs, so "-,-" is one phase without a result, and the full query returns nine
    // such pairs.
    static constexpr Exchange kExchanges[] = {
        {"REN", ""},
        {"DEM:SET:Phase?", "HV,2\r\n"},
        {"DEM:SET:Phase TV,4", ""},
        {"DEM:SET:Phase Classic,1", ""},
        {"DEM:SET:Phase TV", ""},
        {"DEM:SET:Phase? TV", ""},
        {"DEM:SET:Phase TV,3", ""},
        {"DEM:SET:Phase?", "TV,3\r\n"},
        {"DEM:SET:Cycles?", "20\r\n"},
        {"DEM:SET:Cycles 2", ""},
        {"DEM:SET:Cycles 101", ""},
        {"DEM:SET:Cycles 0x64", ""},
        {"DEM:SET:Cycles 3,4", ""},
        {"DEM:SET:Cycles?", "100\r\n"},
        {"DEM:SET:Tolerance:Abs?", "0.020\r\n"},
        {"DEM:SET:Tolerance:Abs 0.6", ""},
        {"DEM:SET:Tolerance:Abs 0.5", ""},
        {"DEM:SET:Tolerance:Abs? 1", ""},
        {"DEM:SET:Tolerance:Abs?", "0.500\r\n"},
        {"DEM:SET:Tolerance:Rel?", "5.00\r\n"},
        {"DEM:SET:Tolerance:Rel 0.05", ""},
        {"DEM:SET:Tolerance:Rel 12.5", ""},
        {"DEM:SET:Tolerance:Rel", ""},
        {"DEM:SET:Tolerance:Rel?", "12.50\r\n"},
        {"DEM:DATA?", "-,-;-,-;-,-;-,-;-,-;-,-;-,-;-,-;-,-\r\n"},
        {"DEM:DATA? LV", "-,-;-,-;-,-\r\n"},
        {"DEM:DATA? LV,2", "-,-\r\n"},
        {"DEM:DATA? Classic", ""},
        {"DEM:DATA? LV,2,1", ""},
        {"DEM:MEAS? 1", ""},
        {"TR:SET:Data:Recording?", "Auto\r\n"},
        {"TR:SET:Data:Recording Manual", ""},
        {"TR:SET:Data:Recording? 1", ""},
        {"TR:SET:Data:Recording?", "Manual\r\n"},
        {"TR:SET:Meas:Voltage?", "67.000\r\n"},
        {"TR:SET:Meas:Voltage 0.2", ""},
        {"TR:SET:Meas:Voltage 67.5", ""},
        {"TR:SET:Meas:Voltage 10,1", ""},
        {"TR:SET:Meas:Voltage?", "67.000\r\n"},
        {"TR:SET:Meas:Voltage 0.25", ""},
        {"TR:SET:Meas:Voltage?", "0.250\r\n"},
        {"TR:SET:Meas:Frequency?", "55.000\r\n"},
        {"TR:SET:Meas:Frequency 9.9", ""},
        {"TR:SET:Meas:Frequency 200", ""},
        {"TR:SET:Meas:Frequency", ""},
        {"TR:SET:Meas:Frequency?", "200.000\r\n"},
        {"TR:SET:Meas:ZCalc?", "Complete\r\n"},
        {"TR:SET:Meas:ZCalc part", ""},
        {"TR:SET:Meas:ZCalc Half", ""},
        {"TR:SET:Meas:ZCalc? Part", ""},
        {"TR:SET:Meas:ZCalc?", "Part\r\n"},
        {"TR:SET:Meas:Mode?", "Compensated\r\n"},
        {"TR:SET:Meas:Mode Classic", ""},
        {"TR:SET:Meas:Mode Classic,Classic", ""},
        {"TR:SET:Meas:Mode?", "Classic\r\n"},
        {"TR:SET:Meas:GroundedDUT?", "0\r\n"},
        {"TR:SET:Meas:GroundedDUT 1", ""},
        {"TR:SET:Meas:GroundedDUT? 1", ""},
        {"TR:SET:Meas:GroundedDUT?", "1\r\n"},
        {"TR:DATA:Connection:RV?", "-,-,-\r\n"},
        {"TR:DATA:Connection:RT? 3", "-\r\n"},
        {"TR:DATA:RR?", "-,-,-\r\n"},
        {"TR:DATA:RV? 4", ""},
        {"TR:DATA:RT? 1,2", ""},
        {"TR:DATA:Phase? 0", ""},
        {"TR:DATA:Current?", "-,-,-\r\n"},
        {"TR:DATA:Voltage? 2", "-\r\n"},
        {"TR:DATA:Frequency?", "-,-,-\r\n"},
        {"TR:DATA:Frequency", ""},
        {"VGD:DATA:PhaseShift?", "-,-,-\r\n"},
        {"VGD:DATA:PhaseShift? 3", "-\r\n"},
        {"VGD:DATA:PhaseShift? 4", ""},
        {"VGD:DATA:Neutral?", "-,-\r\n"},
        {"VGD:DATA:Neutral? 2", "-\r\n"},
        {"VGD:DATA:Neutral? 3", ""},
        {"VGD:DATA:Matrix?", "0,0,0,0,0;0,0,0,0,0;0,0,0,0,0;0,0,0,0,0;0,0,0,0,0\r\n"},
        {"VGD:DATA:Matrix? 1", ""},
    };
    Expect(kExchanges);
    // The live values are not predictable as text, so this query stays out of the table and just
    // its shape and its first field are checked.
    const std::string live = m_client.Ask("DEM:MEAS?\r\n");
    // Five commas mean six fields.
    EXPECT_EQ(std::count(live.begin(), live.end(), ','), 5) << live;
    // The comma is part of the comparison, so that a first field such as "0.5" would not pass for
    // a count of 0.
    EXPECT_EQ(live.substr(0, 2), "0,") << "no cycle counted";
}

// A turns ratio run started remotely: the pending result answers once the run has come past
// each phase, with the values the stored records keep.
TEST_F(RemoteCommands, TurnsRatioResultsOfARemoteRun) {
    // The order on this line matters. MEAS:App changes the copy alone, RemoteToLocal makes that
    // choice the active application, and MEAS:Start then starts whatever is active. It works
    // because the hand-over leaves the instrument in remote mode, which the start needs.
    m_client.Set("REN;MEAS:App TR;RemoteToLocal;MEAS:Start");
    (void)m_client.FollowToTheEnd();
    // A run that is still going or ended in an error would make the comparisons below meaningless,
    // so the test stops here in that case.
    ASSERT_EQ(m_client.Ask("Testing?;MEAS:Error?\r\n", 2), "0\r\nNoError\r\n");
    // The expected reply is built from the stored records instead of fixed numbers, since the
    // measured ratios are not known beforehand. Using the number format of the reply allows an
    // exact text comparison without a tolerance.
    const std::string expected = d.Read<std::string>([] {
        std::string turns;
        for (int i = 0; i < theMeasDataTR->GetCount(); ++i) {
            turns += fmt::format("{:.5e},", theMeasDataTR->GetRecord(i).RatioTurns);
        }
        return turns;
    });
    // Three commas stand for three records. The searches for the first and second comma below rely
    // on this, because a failed find would turn their arithmetic into a wrong range.
    ASSERT_EQ(std::count(expected.begin(), expected.end(), ','), 3);
    // Each value was written with a comma behind it; the last one is cut off because the reply has
    // commas between values only.
    EXPECT_EQ(m_client.Ask("TR:DATA:RT?\r\n"), expected.substr(0, expected.size() - 1) + "\r\n");
    // Phase 2 is the text between the first and the second comma. In "a,b,c," these lie at 1 and
    // 3, so the piece starts at 2, is 3 - 1 - 1 = 1 character long and gives "b".
    EXPECT_EQ(m_client.Ask("TR:DATA:RT? 2\r\n"),
              expected.substr(expected.find(',') + 1,
                              expected.find(',', expected.find(',') + 1) - expected.find(',') - 1) +
                  "\r\n");
    EXPECT_EQ(m_client.Ask("TR:DATA:Voltage?;TR:DATA:Frequency? 1\r\n", 2),
              "67.000,67.000,67.000\r\n55.000\r\n");
}

// The heat run and temperature rise settings of the copy, and their stores and live values
// before any run.
TEST_F(RemoteCommands, HeatRunAndTemperatureRiseCommands) {
    // Whole numbers are read with their C prefixes: 0x1E sets 30, and 010 is octal and sets 8, not
    // 10. A limit is not the same for similar settings: 0 is a valid TRISE:SET:Time:IRated,
    // whereas 0.05 is refused for Time:Stable. In the stored data, point 500 is a valid question
    // answered "-", and point 501 gets silence.
    static constexpr Exchange kExchanges[] = {
        {"REN", ""},
        {"HR:SET:Interval?", "10\r\n"},
        {"HR:SET:Interval 0", ""},
        {"HR:SET:Interval 601", ""},
        {"HR:SET:Interval ten", ""},
        {"HR:SET:Interval 0x1E", ""},
        {"HR:SET:Interval?", "30\r\n"},
        {"HR:SET:Interval 010", ""},
        {"HR:SET:Interval? 1", ""},
        {"HR:SET:Interval?", "8\r\n"},
        {"HR:SET:NumPoints?", "100\r\n"},
        {"HR:SET:NumPoints 9", ""},
        {"HR:SET:NumPoints 501", ""},
        {"HR:SET:NumPoints 1000", ""},
        {"HR:SET:NumPoints 500,1", ""},
        {"HR:SET:NumPoints?", "100\r\n"},
        {"HR:SET:NumPoints 500", ""},
        {"HR:SET:NumPoints?", "500\r\n"},
        {"HR:SET:Mode?", "1Ph\r\n"},
        {"HR:SET:Mode 2Ph", ""},
        {"HR:SET:Mode 3ph", ""},
        {"HR:SET:Mode", ""},
        {"HR:SET:Mode?", "3Ph\r\n"},
        {"HR:SET:TimeLimit?", "4.000\r\n"},
        {"HR:SET:TimeLimit 0.05", ""},
        {"HR:SET:TimeLimit 20.5", ""},
        {"HR:SET:TimeLimit 12.25", ""},
        {"HR:SET:TimeLimit? 1", ""},
        {"HR:SET:TimeLimit?", "12.250\r\n"},
        {"HR:SET:AverageTemp:Use?", "0,0,0,0,0,1\r\n"},
        {"HR:SET:AverageTemp:Use 1,1,0,0,1", ""},
        {"HR:SET:AverageTemp:Use 1,1,0,0,1,on", ""},
        {"HR:SET:AverageTemp:Use?", "0,0,0,0,0,1\r\n"},
        {"HR:SET:AverageTemp:Use 1,1,0,0,1,0", ""},
        {"HR:SET:AverageTemp:Use? 1", ""},
        {"HR:SET:AverageTemp:Use?", "1,1,0,0,1,0\r\n"},
        {"HR:SET:Phase:Select?", "HV,1,0,0;LV,0,0,1;TV,1,0,0\r\n"},
        // YN/d11: HV phase 1 pairs with LV phase 3; TV is not used.
        {"HR:SET:Phase:Select 1,LV", ""},
        {"HR:SET:Phase:Select?", "HV,0,0,0;LV,0,0,1;TV,0,0,0\r\n"},
        {"HR:SET:Phase:Select 2", ""},
        {"HR:SET:Phase:Select? HV", "0,1,0\r\n"},
        {"HR:SET:Phase:Select 2,Classic", ""},
        {"HR:SET:Phase:Select 0", ""},
        {"HR:SET:Phase:Select 1,HV,1", ""},
        {"HR:SET:Phase:Select? HV,LV", ""},
        {"HR:SET:Phase:Select?", "HV,0,1,0;LV,1,0,0;TV,0,0,0\r\n"},
        {"HR:DATA? HV,1,1", "-\r\n"},
        {"HR:DATA? Classic,3,500", "-\r\n"},
        {"HR:DATA? HV,1,501", ""},
        {"HR:DATA? HV,1", ""},
        {"HR:DATA:TSensor? LV,2,1,3", "-\r\n"},
        {"HR:DATA:TSensor? LV,2,1,4", ""},
        {"HR:DATA:TSensor? LV,2,1", ""},
        {"HR:DATA:TCalc? TV,3,1", "-\r\n"},
        {"HR:DATA:TCalc? TV,3", ""},
        {"HR:DATA:Test? HV,1", "-\r\n"},
        {"HR:DATA:Test? HV,4", ""},
        {"HR:DATA:Test? HV", ""},
        {"HR:MEAS:AverageTemp?", "-\r\n"},
        {"HR:MEAS:AverageTemp? 1", ""},
        {"HR:MEAS:Phase? Y", ""},
        {"HR:MEAS:Phase? H,X", ""},
        {"HR:MEAS:Auxiliary?", "0\r\n"},
        {"HR:MEAS:Auxiliary? 1", ""},
        {"TRISE:SET:Interval?", "60\r\n"},
        {"TRISE:SET:Interval 59", ""},
        {"TRISE:SET:Interval 3601", ""},
        {"TRISE:SET:Interval 3600", ""},
        {"TRISE:SET:Interval? 1", ""},
        {"TRISE:SET:Interval?", "3600\r\n"},
        {"TRISE:SET:Time:IRated?", "1.000\r\n"},
        {"TRISE:SET:Time:IRated 10.5", ""},
        {"TRISE:SET:Time:IRated 0", ""},
        {"TRISE:SET:Time:IRated", ""},
        {"TRISE:SET:Time:IRated?", "0.000\r\n"},
        {"TRISE:SET:Time:Stable?", "3.000\r\n"},
        {"TRISE:SET:Time:Stable 0.05", ""},
        {"TRISE:SET:Time:Stable 100", ""},
        {"TRISE:SET:Time:Stable 1,2", ""},
        {"TRISE:SET:Time:Stable?", "100.000\r\n"},
        {"TRISE:SET:StableThreshold?", "1.000\r\n"},
        {"TRISE:SET:StableThreshold 0.001", ""},
        {"TRISE:SET:StableThreshold 0.5", ""},
        {"TRISE:SET:StableThreshold? 1", ""},
        {"TRISE:SET:StableThreshold?", "0.500\r\n"},
        {"TRISE:SET:StableTemp:Use?", "0,0,0,0,0,1\r\n"},
        {"TRISE:SET:StableTemp:Use 1,1,1,1,1,2", ""},
        {"TRISE:SET:StableTemp:Use 1,1,1,1,1,1,1", ""},
        {"TRISE:SET:StableTemp:Use 1,1,1,1,1,0", ""},
        {"TRISE:SET:StableTemp:Use?", "1,1,1,1,1,0\r\n"},
        {"TRISE:SET:Test?", "1\r\n"},
        {"TRISE:SET:Test 7", ""},
        {"TRISE:SET:Test 0", ""},
        {"TRISE:SET:Test 6", ""},
        {"TRISE:SET:Test? 6", ""},
        {"TRISE:SET:Test?", "6\r\n"},
        {"TRISE:DATA:TSensor? 1,1,0", "0,-\r\n"},
        {"TRISE:DATA:TSensor? 7,1,0", ""},
        {"TRISE:DATA:TSensor? 1,501,0", ""},
        {"TRISE:DATA:TSensor? 1,1,4", ""},
        {"TRISE:DATA:TSensor? 1,1", ""},
        {"TRISE:DATA:TCalc? 6,500", "0,-\r\n"},
        {"TRISE:DATA:TCalc? 6", ""},
        {"TRISE:DATA:Test? 1", "-\r\n"},
        {"TRISE:DATA:Test? 0", ""},
        {"TRISE:DATA:Test?", ""},
        {"TRISE:MEAS:TCalc?", "-,-,-,-,-,-,-,-,-,-,-,-,-,-\r\n"},
        {"TRISE:MEAS:TCalc? 1", ""},
        {"TRISE:MEAS:State?", "Idle\r\n"},
        {"TRISE:MEAS:State? 1", ""},
        {"TRISE:MEAS:Stable?", "0,0,0,0,0,0\r\n"},
        {"TRISE:MEAS:Stable? 1", ""},
        {"RemoteToLocal", ""},
    };
    Expect(kExchanges);
    d.Settle();
    d.Do([] {
        // What the hand-over wrote uses the program's own numbering: "3Ph" is mode 1, and test 6,
        // counted from 1 in the command, is data set 5.
        EXPECT_EQ(theSetupData->GetHeatRunPoints(), 500);
        EXPECT_EQ(theSetupData->GetHeatRunMeasMode(), 1);
        EXPECT_EQ(theMeasDataRis->m_nDataSet, 5);
    });
    // Writes the state directly, because reaching it by a real temperature rise is not needed to
    // check how the query puts it into words.
    const auto liveState = [this](int state) {
        d.Do([state] { theMeasDataRis->m_nStepState = state; });
        return m_client.Ask("TRISE:MEAS:State?\r\n");
    };
    // State 10 is the last one with a name. The values next to the range, 11 above and -1 below,
    // must give "Unknown" instead of reading outside the names.
    EXPECT_EQ(liveState(10), "Finished\r\n");
    EXPECT_EQ(liveState(11), "Unknown\r\n");
    EXPECT_EQ(liveState(-1), "Unknown\r\n");
    // Puts the state back, so that the program does not go on to its end with the invented -1.
    d.Do([] { theMeasDataRis->m_nStepState = 0; });
}

// The stored heat run series and temperature rise data sets as the queries read them: a
// classic series of two samples, a data set whose first sample lies at time 0.
TEST_F(RemoteCommands, HeatRunAndTemperatureRiseStoredData) {
    // The records and the expected replies take their date from this one constant, so no date text
    // is spelled out here. It is constexpr so that the lambda below can read it without a capture.
    constexpr int64_t kStart = 1'700'000'000;
    d.Do([] {
        CHRSeries& series = theMeasDataHR->GetRecord(0);
        series.nTime = kStart;
        // Winding -1 is what the queries call "Classic", and phase 2, counted from 0, is their
        // phase 3. The same question for HV therefore finds no series and gets a bare "-".
        series.nWinding = -1;
        series.nPhase = 2;
        series.nInterval = 60;
        for (int i = 0; i < 2; ++i) {
            CHRSample& sample = theMeasDataHR->GetSample(0, i);
            // Fields without a value have to hold NO_VALUE_FLOAT to be answered as "-"; a 0 would
            // be a real reading. The tests below then set single fields and expect them in exactly
            // one column.
            sample.afReading.fill(NO_VALUE_FLOAT);
            sample.afMean.fill(NO_VALUE_FLOAT);
            sample.nElapsed = 60 * (i + 1);
            // The reply shows three numbers for these two: 0.5, then 1.0, then 2.0. The middle one
            // is not stored here and equals the product of resistance and current.
            sample.fResistance = 0.5f;
            sample.fCurrent = 2.0f;
            sample.fAverageTemp = i == 0 ? NO_VALUE_FLOAT : 31.0f;
            // The readings lie in one array, PROBE_CHANNELS to a group. This index is the first
            // channel of group 1, so the query for group 1 shows 20.5 in its first column and the
            // one for group 0 shows eight dashes.
            sample.afReading[PROBE_CHANNELS] = 20.5f;
            sample.afMean[1] = 30.0f;
        }
        // Record 1 is the data set the queries address as 2.
        CRisDataSet& set = theMeasDataRis->GetRecord(1);
        set.nStartTime = kStart;
        set.nInterval = 120;
        set.nStep1Count = 1;
        set.nStep2Count = 0;
        CRisSample& first = theMeasDataRis->GetSample(1, 0);
        first.afReading.fill(NO_VALUE_FLOAT);
        first.afMean.fill(NO_VALUE_FLOAT);
        first.afGradient.fill(NO_VALUE_FLOAT);
        // An elapsed time of 0 is a valid sample and must not be taken for an empty place: the
        // reply starts "1,0," with the sample count and this time, while the second point, which
        // does not exist, gives "1,-".
        first.nElapsed = 0;
        // Group 3, last of its eight channels, so the value has to appear at the end of the reply
        // after seven dashes.
        first.afReading[3 * PROBE_CHANNELS + 7] = -5.0f;
        // The reply lists eight means and then six gradients. Index 5 is the last gradient and so
        // the last of the fourteen values.
        first.afGradient[5] = 0.25f;
    });
    // The date is formatted as wide text, but replies are bytes, so it is encoded before it is
    // compared.
    const std::string start = plat::Encode(plat::Codec::Windows1252, FormatDateTime(kStart));
    const std::string hrTest = start + ",60,2\r\n";
    const std::string risTest = start + ",120,1,1,0\r\n";
    // This table is not constexpr like the others, since two of its replies are built at run time.
    // The strings they view, hrTest and risTest, live until the end of the test.
    const Exchange exchanges[] = {
        {"HR:DATA? Classic,3,1", "2,60,5.00000e-01,1.00000e+00,2.00000e+00,-\r\n"},
        {"HR:DATA? classic,3,2", "2,120,5.00000e-01,1.00000e+00,2.00000e+00,3.10000e+01\r\n"},
        {"HR:DATA? Classic,3,500", "2,-\r\n"},
        {"HR:DATA? HV,3,1", "-\r\n"},
        {"HR:DATA:TSensor? Classic,3,2,1", "2,120,2.05000e+01,-,-,-,-,-,-,-\r\n"},
        {"HR:DATA:TSensor? Classic,3,2,0", "2,120,-,-,-,-,-,-,-,-\r\n"},
        {"HR:DATA:TCalc? Classic,3,1", "2,60,-,3.00000e+01,-,-,-,-,-,-\r\n"},
        {"HR:DATA:Test? Classic,3", hrTest},
        {"TRISE:DATA:TSensor? 2,1,3", "1,0,-,-,-,-,-,-,-,-5.00000e+00\r\n"},
        {"TRISE:DATA:TSensor? 2,2,3", "1,-\r\n"},
        {"TRISE:DATA:TCalc? 2,1", "1,0,-,-,-,-,-,-,-,-,-,-,-,-,-,2.50000e-01\r\n"},
        {"TRISE:DATA:Test? 2", risTest},
    };
    Expect(exchanges);
}

// Needs a fixture of its own because the simulated transformer is chosen when the program starts:
// this one has a tap changer.
class RemoteTapChangerCommands : public RemoteMainDlgTest {
protected:
    RemoteTapChangerCommands()
        : RemoteMainDlgTest(
              TestProgram::Options{.scenario = "preset=ynd11_oltc\n", .remote = true}) {}
};

// TC:Move starts the motor of the simulated tap changer, in remote mode only; its feedback
// contact closes once the step has ended, and Reset clears it.
TEST_F(RemoteTapChangerCommands, MoveDrivesTheTapChangerAndItsFeedbackIsReadBack) {
    // The motor runs 4.5 s; its feedback comes 350 ms after the diverter switched.
    constexpr int kStepMs = 6000;
    EXPECT_EQ(m_client.Ask("TC:Feedback?\r\n"), "0\r\n");
    m_client.Set("TC:Move Up");
    // Waits as long as a real step would take, although none is expected. Asking at once would
    // read 0 even if the motor had been started.
    d.Advance(kStepMs);
    EXPECT_EQ(m_client.Ask("TC:Feedback?\r\n"), "0\r\n") << "not in local mode";
    // REN comes first, so the commands behind it are refused for their arguments and not for the
    // mode: an unknown direction, a second argument, and a query with an argument it does not
    // take.
    m_client.Set("REN;TC:Move Sideways;TC:Move Up,Down;TC:Feedback? 1");
    d.Advance(kStepMs);
    EXPECT_EQ(m_client.Ask("TC:Feedback?\r\n"), "0\r\n");
    m_client.Set("TC:Move up");
    d.Advance(kStepMs);
    EXPECT_EQ(m_client.Ask("TC:Feedback?\r\n"), "1\r\n");
    // Neither an unknown word nor the query form with Reset may clear the contact, which the next
    // query shows by still reading 1.
    m_client.Set("TC:Feedback Clear;TC:Feedback? Reset");
    EXPECT_EQ(m_client.Ask("TC:Feedback?\r\n"), "1\r\n");
    m_client.Set("TC:Feedback Reset");
    EXPECT_EQ(m_client.Ask("TC:Feedback?\r\n"), "0\r\n");
    m_client.Set("TC:Move DOWN");
    d.Advance(kStepMs);
    EXPECT_EQ(m_client.Ask("TC:Feedback?\r\n"), "1\r\n");
    m_client.Set("TC:Feedback Reset");

    // The time-out is read and goes nowhere; the button light answers nothing.
    const uint16_t timeOut = d.Read<uint16_t>([] { return theSetupData->GetTapChangeTimeOut(); });
    static constexpr std::string_view kSilent[] = {
        "TC:SET:TimeOut 5", "TC:SET:TimeOut? 5", "TC:SET:TimeOut",
        "TC:ButtonLED On",  "TC:ButtonLED? On",  "TC:ButtonLED",
        "TC:ButtonLED Off", "TC:Move? Up",       "TC:Feedback Reset,1"};
    for (const std::string_view command : kSilent) {
        EXPECT_EQ(m_client.Ask(std::string(command) + ";Testing?\r\n"), "0\r\n") << command;
    }
    // The comparison has to follow the hand-over: a time-out that had gone into the copy would not
    // show in the live settings before it.
    m_client.Set("RemoteToLocal");
    EXPECT_EQ(d.Read<uint16_t>([] { return theSetupData->GetTapChangeTimeOut(); }), timeOut);
}

// The live temperature inputs and the sensor table of the copy.
TEST_F(RemoteCommands, TemperatureCommands) {
    // The switches count from 0 and the commands from 1: probe.int.1 is channel 2 in TEMP:Values?
    // 2, and channel 7 of node 0 is channel 8 of group 1 in TEMP:Values? 8,1.
    m_program.Switch("probe.int.1=23.5");
    m_program.Switch("node.0=plugged");
    m_program.Switch("probe.node.0.7=-12.25");
    // The external groups are polled once a second, after the node has announced itself.
    d.Advance(5000);
    const std::string all = m_client.Ask("TEMP:Values?\r\n");
    // 29 commas separate 30 values: 6 internal channels and three external groups of 8.
    EXPECT_EQ(std::count(all.begin(), all.end(), ','), 29) << all;
    // The external node's reading as the instrument converted it: its last channel is channel 8
    // of group 1.
    const float external = d.Read<float>([] {
        const CTempChannel channel =
            theMeasSystem->TakeTempReadings().channel[CTempSensors::INTERNAL_CHANNELS + 7];
        // An invalid channel becomes 0, which is far enough from -12.25 to fail the check below
        // instead of passing unnoticed.
        return channel.m_bValid ? channel.m_fTemperature : 0.0f;
    });
    EXPECT_NEAR(external, -12.25f, 0.1f);
    // Compared with the converted reading and not with -12.25, because the conversion may shift
    // the last decimals; the check above has already bounded that shift to 0.1.
    EXPECT_EQ(m_client.Ask("TEMP:Values? 8,1\r\n"), fmt::format("{:.2f}\r\n", external));
    // A channel without a probe answers -100.00 and not silence; silence is kept for a channel or
    // group that does not exist, such as internal channel 7 or external channel 9. The refused
    // sensor sets all come before the query that still reads "0,None" for 1,8.
    static constexpr Exchange kExchanges[] = {
        {"TEMP:Values? 2", "23.50\r\n"},
        {"TEMP:Values? 1", "-100.00\r\n"},
        {"TEMP:Values? 7", ""},
        {"TEMP:Values? 8,0", ""},
        {"TEMP:Values? 9,1", ""},
        {"TEMP:Values? 1,1,1", ""},
        {"TEMP:Values", ""},
        {"REN", ""},
        {"TEMP:SET:Sensor? 0,1", "1,None\r\n"},
        {"TEMP:SET:Sensor 0,7,1,Oil", ""},
        {"TEMP:SET:Sensor 4,1,1,Oil", ""},
        {"TEMP:SET:Sensor 1,8,2,Oil", ""},
        {"TEMP:SET:Sensor 1,8,1,Water", ""},
        {"TEMP:SET:Sensor 1,8,1", ""},
        {"TEMP:SET:Sensor? 0,7", ""},
        {"TEMP:SET:Sensor? 1", ""},
        {"TEMP:SET:Sensor? 1,8", "0,None\r\n"},
        {"TEMP:SET:Sensor 1,8,1,oil", ""},
        {"TEMP:SET:Sensor? 1,8", "1,Oil\r\n"},
        {"TEMP:SET:Sensor 0,6,1,RaB", ""},
        {"TEMP:SET:Sensor? 0,6", "1,RaB\r\n"},
        {"RemoteToLocal", ""},
    };
    Expect(kExchanges);
    d.Settle();
    d.Do([] {
        // The group number is used as it is, but the channel is shifted by one: the command's 1,8
        // is sensor (1, 7), and 0,6 is (0, 5). "Oil" is stored as position 2 and "RaB" as position
        // 4.
        EXPECT_EQ(theSetupData->GetSensor(1, 7).Position, 2);
        EXPECT_EQ(theSetupData->GetSensor(1, 7).Act, 1);
        EXPECT_EQ(theSetupData->GetSensor(0, 5).Position, 4);
    });
}

}  // namespace
}  // namespace program_test
