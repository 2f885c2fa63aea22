// The definition, settings and result commands of the remote control in the whole program on
// the simulator, over loopback: every command in each of its forms and with one wrong argument
// count, and each reply or its silence, on the factory definition the program starts with.
#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <string_view>

#include "foundation/ConnectionCodes.h"
#include "testrecord/DutData.h"
#include "tests/program/MainDlgFixture.h"
#include "tests/program/RemoteRunClient.h"

namespace program_test {
namespace {

// One command and its reply; an empty reply is silence.
struct Exchange {
    std::string_view command;
    std::string_view reply;
};

class RemoteCommands : public MainDlgTest {
protected:
    RemoteCommands() : MainDlgTest(TestProgram::Options{.remote = true}) {}

    void SetUp() override {
        MainDlgTest::SetUp();
        ASSERT_TRUE(m_client.Connect(m_program.RemotePort()));
    }

    // Each command with "Testing?" behind it on its line: the one line answered shows that a
    // command without reply was silent, and the next one finds what it set.
    void Expect(std::span<const Exchange> exchanges) {
        for (const Exchange& e : exchanges) {
            const std::string reply(e.reply);
            const int lines =
                static_cast<int>(std::count(reply.begin(), reply.end(), '\n')) + 1;
            EXPECT_EQ(m_client.Ask(std::string(e.command) + ";Testing?\r\n", lines),
                      reply + "0\r\n")
                << e.command;
        }
    }

    RemoteRunClient m_client{d};
};

// The copy of the definition, before and after REN; its hand-over reaches the live definition.
TEST_F(RemoteCommands, DefinitionCommands) {
    static constexpr Exchange kExchanges[] = {
        // Before the first REN the copy is empty; a set changes it, and REN takes it afresh.
        {"DUT:SET:WindingName?", ",,\r\n"},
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
    d.Settle();
    d.Do([] {
        const CDutData& dut = *theDutData;
        EXPECT_EQ(dut.m_strWindingName[0], L"Primary");
        EXPECT_EQ(dut.m_strWindingName[1], L"");
        EXPECT_EQ(dut.m_strTerminal[2][3], L"3N");
        EXPECT_EQ(dut.m_nConnection[0], CONNECTION_D);
        EXPECT_EQ(dut.m_nConnection[1], CONNECTION_D);
        EXPECT_EQ(dut.m_nVectorGroup[1], 0);
        EXPECT_EQ(dut.m_wWireMaterial[0], 2);
        EXPECT_EQ(dut.m_bLocked, 1);
    });
}

// The resistance settings of the copy, the stored results before any run, the live values at
// rest and the empty measuring sequence.
TEST_F(RemoteCommands, ResistanceCommands) {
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
        {"RES:SET:Data:Stability?", "0.0030\r\n"},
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
        {"RES:MEAS:Sequence?",
         "-,Nop,-,-;-,Nop,-,-;-,Nop,-,-;-,Nop,-,-;-,Nop,-,-;-,Nop,-,-;\r\n"},
        {"RES:MEAS:Sequence? 1", ""},
    };
    Expect(kExchanges);
}

}  // namespace
}  // namespace program_test
