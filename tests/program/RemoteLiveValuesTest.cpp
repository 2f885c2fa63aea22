// The live values a remote client reads while a run measures, against what the screen shows at
// the same moment on the virtual clock: the hardware thread writes them while the remote
// commands read them, so a value read half-written, from the wrong channel or from a stale copy
// shows as a value the screen never had.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "apps/ratio/AppTRIds.h"
#include "apps/resistance/AppResIds.h"
#include "foundation/NoValue.h"
#include "resources/dialogs/AppFrames.h"
#include "tests/program/RemoteMainDlgFixture.h"
#include "tests/program/ResistanceProgram.h"
#include "tests/program/TurnsRatioProgram.h"

namespace program_test {
namespace {

constexpr float kNone = std::numeric_limits<float>::quiet_NaN();

// A value as the screen shows it ("598.11 mΩ", "11.9 A", a mark behind a delta winding's value,
// the temperature inside its caption); kNone when it shows none.
float Shown(const std::wstring& text) {
    if (text.find(NO_VALUE_TEXT) != std::wstring::npos) {
        return kNone;
    }
    const size_t start = text.find_first_of(L"-0123456789");
    if (start == std::wstring::npos) {
        return kNone;
    }
    wchar_t* end = nullptr;
    const float number = std::wcstof(text.c_str() + start, &end);
    if (*end == L' ') {
        switch (end[1]) {
            case L'm':
                return number * 1e-3f;
            case L'\u00B5':
                return number * 1e-6f;
            case L'k':
                return number * 1e3f;
            default:
                break;
        }
    }
    return number;
}

// The items of a reply line; "-" is kNone.
std::vector<float> Replied(const std::string& line) {
    std::vector<float> values;
    std::istringstream items(line.substr(0, line.find('\r')));
    std::string item;
    while (std::getline(items, item, ',')) {
        values.push_back(item == "-" ? kNone : std::strtof(item.c_str(), nullptr));
    }
    return values;
}

// One look at a quantity: what the screen shows and what the remote client read at the same
// moment, and the screen's digits.
struct LiveLook {
    float shown = kNone;
    float replied = kNone;
    int digits = 5;
};

// A remote value agrees with the screen to the screen's digits; or, where the hardware moved on
// after the screen's last refresh, lies between that value and the screen's next one.
bool Agrees(const LiveLook& now, const LiveLook* next) {
    if (std::isnan(now.shown) || std::isnan(now.replied)) {
        return std::isnan(now.shown) && std::isnan(now.replied);
    }
    const auto tolerance = [&now](float shown) {
        return std::abs(shown) * std::pow(10.0f, 1.0f - static_cast<float>(now.digits));
    };
    if (std::abs(now.replied - now.shown) <= tolerance(now.shown)) {
        return true;
    }
    if (next == nullptr || std::isnan(next->shown)) {
        return false;
    }
    const float low = std::min(now.shown, next->shown);
    const float high = std::max(now.shown, next->shown);
    return now.replied >= low - tolerance(low) && now.replied <= high + tolerance(high);
}

class RemoteLiveValues : public RemoteMainDlgTest {
protected:
    std::wstring Shows(int dialog, int control) {
        return d.Text(d.Ctl(d.Ctl(Main(), dialog), control));
    }

    // The run started remotely and looked at each screen refresh while it runs in a state of
    // `lookStates` (every state when empty), until it ends, or `maxLooks` times and once more
    // for the screen's next values, then stopped. `look` gives each look's quantities. Each
    // remote value then agrees with the screen.
    void FollowAndCompare(const std::string& application,
                          const std::vector<std::string>& lookStates, size_t maxLooks,
                          const std::function<std::vector<LiveLook>()>& look) {
        m_client.Set("MEAS:App " + application + ";RemoteToLocal;MEAS:Start");
        std::vector<std::vector<LiveLook>> looks;
        for (int t = 0; t < 2400 && m_client.Ask("Testing?\r\n") == "1\r\n"; ++t) {
            const std::string state = m_client.Ask("MEAS:State?\r\n");
            if (looks.size() > maxLooks) {
                m_client.Set("MEAS:Stop");
            } else if (lookStates.empty() ||
                       std::find(lookStates.begin(), lookStates.end(), state) != lookStates.end()) {
                looks.push_back(look());
            } else if (!looks.empty() && !looks.back().empty()) {
                // A gap: the next look is not the screen's next refresh of this one.
                looks.emplace_back();
            }
            d.Advance(kScreenRefreshMs);
        }
        ASSERT_EQ(m_client.Ask("Testing?\r\n"), "0\r\n");
        size_t compared = 0;
        for (size_t k = 0; k < std::min(looks.size(), maxLooks); ++k) {
            for (size_t q = 0; q < looks[k].size(); ++q) {
                const LiveLook* next =
                    k + 1 < looks.size() && !looks[k + 1].empty() ? &looks[k + 1][q] : nullptr;
                EXPECT_TRUE(Agrees(looks[k][q], next))
                    << application << " look " << k << ", quantity " << q << ": the screen shows "
                    << looks[k][q].shown << ", the remote client read " << looks[k][q].replied;
                compared += std::isnan(looks[k][q].replied) ? 0 : 1;
            }
        }
        EXPECT_GT(compared, 0u) << "the run measured while the client looked";
    }

    // The screen refreshes its live values every fifth poll of the run state.
    static constexpr int64_t kScreenRefreshMs = 250;
};

// A resistance run on HV phase 1 and its LV pair (phase 3 of the delta winding): the live
// resistances and currents of both channels, and the mean of every temperature input and the
// manual temperature; over the first minute of its measuring, where the values move most.
TEST_F(RemoteLiveValues, ResistanceRunShowsWhatTheRemoteClientReads) {
    m_client.Set(
        "REN;RES:SET:Phase:Select 1;RES:SET:Current HV,5;RES:SET:Temp:Use 1,1,1,1,1,1,1;"
        "RES:SET:Temp:Man 25");
    // The screen shows the live resistances while the run measures.
    FollowAndCompare("RES", {"Measuring\r\n"}, 240, [this] {
        const std::vector<float> r = Replied(m_client.Ask("RES:MEAS:R?\r\n"));
        const std::vector<float> i = Replied(m_client.Ask("RES:MEAS:I?\r\n"));
        const std::vector<float> t = Replied(m_client.Ask("RES:MEAS:T?\r\n"));
        if (r.size() != 4 || i.size() != 2 || t.size() != 1) {
            ADD_FAILURE() << "replies of " << r.size() << ", " << i.size() << ", " << t.size();
            return std::vector<LiveLook>{};
        }
        return std::vector<LiveLook>{
            {Shown(Shows(resources::kResFrame.nDialog, res_ids::kTable.cell + 0)), r[0]},
            {Shown(Shows(resources::kResFrame.nDialog, res_ids::kTable.cell + 3 + 2)), r[1]},
            {Shown(Shows(resources::kResFrame.nDialog, res_ids::kTable.liveCurrent + 0)), i[0], 3},
            {Shown(Shows(resources::kResFrame.nDialog, res_ids::kTable.liveCurrent + 1)), i[1], 3},
            {Shown(Shows(resources::kResFrame.nDialog, res_ids::kActTemp)), t[0], 3},
        };
    });
}

// A turns ratio run, to its end: each phase's raw and volts ratio as the screen fills them in,
// and no value for a phase the run has not come past.
TEST_F(RemoteLiveValues, TurnsRatioRunShowsWhatTheRemoteClientReads) {
    m_client.Set("REN");
    FollowAndCompare("TR", {}, std::numeric_limits<size_t>::max(), [this] {
        const std::vector<float> raw = Replied(m_client.Ask("TR:DATA:RR?\r\n"));
        const std::vector<float> volts = Replied(m_client.Ask("TR:DATA:RV?\r\n"));
        std::vector<LiveLook> looks;
        for (size_t p = 0; p < std::min<size_t>({raw.size(), volts.size(), 3}); ++p) {
            const int row = static_cast<int>(p);
            looks.push_back(
                {Shown(Shows(resources::kTRFrame.nDialog, tr_ids::kRawRatioLabels + row)), raw[p]});
            looks.push_back(
                {Shown(Shows(resources::kTRFrame.nDialog, tr_ids::kVoltsRatioLabels + row)),
                 volts[p]});
        }
        EXPECT_EQ(looks.size(), 6u);
        return looks;
    });
    EXPECT_EQ(m_client.Ask("MEAS:Error?\r\n"), "NoError\r\n");
}

}  // namespace
}  // namespace program_test
