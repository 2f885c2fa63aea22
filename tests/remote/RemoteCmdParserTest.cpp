// The framing of the byte stream, the split of a command, the argument parsers, the command
// table and the dispatch rules.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "remote/RemoteCmdCtx.h"
#include "remote/RemoteCmdParser.h"
#include "remote/RemoteCmdTable.h"
#include "remote/RemoteState.h"

namespace {

// Runs all blocks through a single framing object, so that a command or a CR LF split between two
// blocks is put together as on one connection. Feed appends the commands it completes; a tail
// without an end yields nothing here.
std::vector<std::string> Frame(const std::vector<std::string>& blocks) {
    CRemoteFraming framing;
    std::vector<std::string> commands;
    for (const std::string& block : blocks) {
        framing.Feed(block, commands);
    }
    return commands;
}

using Commands = std::vector<std::string>;

// A command holds at most 256 characters. A longer one is dropped together with everything up to
// the next CR LF, also the commands behind later semicolons: "a;", 257 characters, ";b" CR LF "c"
// CR LF gives "a" and "c", not "b". Empty commands are left out.
TEST(RemoteFraming, EndsCommandsAtSemicolonsAndCrLf) {
    const std::string c256(256, 'a');
    // One character below the limit leaves room for a CR that belongs to the command: 255 and a CR
    // before ";" make 256 and pass, while 256 and such a CR make 257 and take the rest of the line
    // with them.
    const std::string c255(255, 'b');
    const std::string c257(257, 'c');
    const struct {
        std::vector<std::string> blocks;
        Commands expected;
    } cases[] = {
        {{"Mode?\r\n"}, {"Mode?"}},
        // A lone LF is an ordinary character; the command goes on with the next bytes.
        {{"Mode?\n", "x\r\n"}, {"Mode?\nx"}},
        {{"REN;MEAS:App RES;Mode?\r\n"}, {"REN", "MEAS:App RES", "Mode?"}},
        {{"Mode?;;Mode?\r\n"}, {"Mode?", "Mode?"}},
        // A CR before ";" stays in the command.
        {{"Mode?\r;"}, {"Mode?\r"}},
        {{"Mo", "de?\r", "\n"}, {"Mode?"}},
        {{std::string(300, 'x') + "\r\nMode?\r\n"}, {"Mode?"}},
        {{c256 + ";"}, {c256}},
        {{c257 + ";Mode?\r\nnext\r\n"}, {"next"}},
        // The CR of CR LF takes no place in the command, also when the LF comes in the next
        // block; a CR that is not followed by LF does.
        {{c256 + "\r\n", "after\r\n"}, {c256, "after"}},
        {{c256 + "\r", "\nafter\r\n"}, {c256, "after"}},
        {{c257 + "\r\n", "after\r\n"}, {"after"}},
        {{c256 + "\r;Mode?\r\nafter\r\n"}, {"after"}},
        {{c255 + "\r;"}, {c255 + "\r"}},
        {{c255 + "\r\n"}, {c255}},
        {{"a;" + c257 + ";b\r\nc\r\n"}, {"a", "c"}},
        {{"\r\n\r\n;;"}, {}},
    };
    for (const auto& c : cases) {
        // The message shows just the start of the first block, since some cases are hundreds of
        // characters long.
        EXPECT_EQ(Frame(c.blocks), c.expected) << c.blocks.front().substr(0, 40);
    }
}

// Reset has to clear two states. After 300 characters the framing is skipping to the next CR LF
// and would swallow the first "Mode?"; after "half" it holds a partial command and would deliver
// "halfMode?".
TEST(RemoteFraming, ResetDropsThePartialLine) {
    CRemoteFraming framing;
    Commands commands;
    framing.Feed(std::string(300, 'x'), commands);
    framing.Reset();
    framing.Feed("Mode?\r\n", commands);
    framing.Feed("half", commands);
    framing.Reset();
    framing.Feed("Mode?\r\n", commands);
    EXPECT_EQ(commands, (Commands{"Mode?", "Mode?"}));
}

TEST(RemoteCommandSplit, HeaderArgumentsAndQuery) {
    const struct {
        std::string text;
        std::string header;
        bool query;
        Commands arguments;
    } cases[] = {
        {"Mode?", "Mode", true, {}},
        {"  Mode?  ", "Mode", true, {}},
        {"Mode ?", "Mode", false, {"?"}},
        {"Mode??", "Mode?", true, {}},
        {"DUT:SET:Lock  1", "DUT:SET:Lock", false, {" 1"}},
        {"A 1, 2,3", "A", false, {"1", " 2", "3"}},
        {"A ,", "A", false, {"", ""}},
        {"A 1,2,3,4,5,6,7,8,9,10,11,12",
         "A",
         false,
         {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}},
        {"\tMode?", "\tMode", true, {}},
    };
    for (const auto& c : cases) {
        CRemoteCommand split;
        ASSERT_TRUE(SplitRemoteCommand(c.text, split)) << c.text;
        EXPECT_EQ(split.header, c.header) << c.text;
        EXPECT_EQ(split.query, c.query) << c.text;
        EXPECT_EQ(split.arguments, c.arguments) << c.text;
    }
    // Nothing to run, and more arguments than any command takes: the commas of a thirteenth
    // label are not kept in the twelfth.
    for (const char* refused : {"   ", "A 1,2,3,4,5,6,7,8,9,10,11,12,13", "A ,,,,,,,,,,,,"}) {
        CRemoteCommand split;
        EXPECT_FALSE(SplitRemoteCommand(refused, split)) << refused;
    }
}

// The prefix picks the base: "0x1E" is 16 + 14 = 30 and "010" is octal 8. Reading stops at the
// first character that does not fit, so "08" succeeds with 0 and "+7abc" with 7. A number beyond
// 32 bits is refused, not wrapped or clamped.
TEST(RemoteArguments, IntegersAsPercentIReadsThem) {
    const struct {
        std::string text;
        bool ok;
        int value;
    } cases[] = {
        {"30", true, 30},
        {"0x1E", true, 30},
        {"010", true, 8},
        {"  -5", true, -5},
        {"+7abc", true, 7},
        {"08", true, 0},
        {"abc", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},
        {"2147483648", false, 0},
        {"99999999999999999999", false, 0},
        {"0xFFFFFFFFFF", false, 0},
    };
    for (const auto& c : cases) {
        int value = 0;
        EXPECT_EQ(CRemoteCmdCtx::ParseInt(c.text, value, INT32_MIN, INT32_MAX), c.ok) << c.text;
        // The value is compared after a success alone; what a refused text leaves in it is not
        // fixed here.
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
    // The upper limit belongs to the range: 11 is refused for 1 to 10, and 10 is taken. Starting
    // at 99 shows that the accepted value was really written.
    int value = 99;
    EXPECT_FALSE(CRemoteCmdCtx::ParseInt("11", value, 1, 10));
    EXPECT_TRUE(CRemoteCmdCtx::ParseInt("10", value, 1, 10));
    EXPECT_EQ(value, 10);
}

// The decimal sign is the point whatever the locale, so "1,5" stops at the comma and reads as 1.
// Trailing text such as a unit is ignored, "1e40" is too large for a float, and a second sign is
// an error.
TEST(RemoteArguments, FloatsWithoutLocaleAndWithoutNanOrInfinity) {
    const struct {
        std::string text;
        bool ok;
        float value;
    } cases[] = {
        {"1.5", true, 1.5f},    {"  -2.25", true, -2.25f},
        {"+3e2", true, 300.0f}, {"4.5V", true, 4.5f},
        {"1,5", true, 1.0f},    {"nan", false, 0},
        {"inf", false, 0},      {"-infinity", false, 0},
        {"1e40", false, 0},     {"x", false, 0},
        {"", false, 0},         {"+-1", false, 0},
    };
    for (const auto& c : cases) {
        float value = 0;
        EXPECT_EQ(CRemoteCmdCtx::ParseFloat(c.text, value, -1e30f, 1e30f), c.ok) << c.text;
        if (c.ok) {
            EXPECT_FLOAT_EQ(value, c.value) << c.text;
        }
    }
    float value = 0;
    EXPECT_FALSE(CRemoteCmdCtx::ParseFloat("10.5", value, 0, 10));
}

// The last argument allows the name CLASSIC, which gives -1; without it the name is refused and
// the winding keeps its value. Case does not matter, but a leading blank does, and the split keeps
// blanks in arguments.
TEST(RemoteArguments, WindingNames) {
    int w = 7;
    EXPECT_TRUE(CRemoteCmdCtx::ParseWinding("lv", w, false));
    EXPECT_EQ(w, 1);
    EXPECT_FALSE(CRemoteCmdCtx::ParseWinding("Classic", w, false));
    EXPECT_EQ(w, 1);
    EXPECT_TRUE(CRemoteCmdCtx::ParseWinding("CLASSIC", w, true));
    EXPECT_EQ(w, -1);
    EXPECT_FALSE(CRemoteCmdCtx::ParseWinding(" HV", w, true));
}

TEST(RemoteCommandTable, HoldsEveryCommandOnce) {
    const auto table = RemoteCommandTable();
    ASSERT_EQ(table.size(), kRemoteCommandCount);
    // The lookup ignores case, so two names that differ in case alone would be the same command;
    // they are compared in lower case.
    std::set<std::string> lower;
    for (const CRemoteCmdEntry& e : table) {
        std::string name(e.name);
        for (char& c : name) {
            // std::tolower is undefined for negative values other than EOF, which a plain char can
            // hold, hence the cast.
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        EXPECT_TRUE(lower.insert(name).second) << e.name;
    }
    // The result is the position in the table, or -1 for an unknown name. These fixed positions
    // fail when an entry is inserted or moved before them.
    EXPECT_EQ(FindRemoteCommand("*idn"), 0);
    EXPECT_EQ(FindRemoteCommand("MEAS:ERROR"), 14);
    EXPECT_EQ(FindRemoteCommand("VGD:DATA:Matrix"), static_cast<int>(kRemoteCommandCount) - 1);
    EXPECT_EQ(FindRemoteCommand("Nothing"), -1);
    for (const CRemoteCmdEntry& e : table) {
        EXPECT_NE(e.handler, nullptr) << e.name;
        EXPECT_TRUE(e.forms.query != 0 || e.forms.set != 0) << e.name << " takes no form";
    }
}

// Mode reads only the remote state: the dispatch rules without the program around it.
TEST(RemoteDispatch, AnswersOnlyTheFormsOfACommand) {
    CRemoteState state;
    CRemoteHost host;
    CRemoteCmdDispatcher dispatcher(state, host);
    const struct {
        std::string command;
        std::string reply;
    } cases[] = {
        {"Mode?", "Local\r\n"},
        {"mode?", "Local\r\n"},
        {"MODE? ", "Local\r\n"},
        {"Mode ?", ""},
        {"Mode", ""},
        {"Mode? 1", ""},
        {"Mode??", ""},
        {"Unknown?", ""},
        {"DUT:SET:Lock 1", ""},
        {"   ", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dispatcher.Execute(c.command), c.reply) << c.command;
    }
}

// Only a command whose handler reads what the remote state publishes to every thread runs
// where it was received; every other handler needs the user-interface thread, and a command
// that runs no handler needs no thread at all.
TEST(RemoteDispatch, SendsToTheUserInterfaceThreadEveryHandlerButMode) {
    const struct {
        std::string command;
        bool ui;
    } cases[] = {
        {"Mode?", false},
        {"mode? ", false},
        {"Mode? 1", false},
        {"Unknown?", false},
        {"DUT:SET:Lock 1,0", false},
        {"VNC 1\t", false},
        {"   ", false},
        {"Testing?", true},
        {"MEAS:State?", true},
        {"*IDN?", true},
        {"REN", true},
        {"VNC 1", true},
        {"MEAS:App TR", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CRemoteCmdDispatcher::NeedsUiThread(c.command), c.ui) << c.command;
    }
}

// The reply is empty both when the command is refused and when it runs, so the screen callback is
// what tells the two apart. The tab survives the split, which cuts off blanks only, and reaches
// the check as part of the argument.
TEST(RemoteDispatch, RefusesControlBytesInArguments) {
    CRemoteState state;
    bool started = false;
    CRemoteHost host{.isScreenRunning = [] { return false; },
                     .setScreen = [&started](bool on) { started = on; }};
    CRemoteCmdDispatcher dispatcher(state, host);
    EXPECT_EQ(dispatcher.Execute("VNC 1\t"), "");
    EXPECT_FALSE(started);
    // The same command without the tab does switch the screen on, which shows that the tab alone
    // caused the refusal.
    EXPECT_EQ(dispatcher.Execute("VNC 1"), "");
    EXPECT_TRUE(started);
}

}  // namespace
