/*
 * Answers and applies the definition commands on the copy that ctx.Dut() hands out. A query writes
 * the copy into the reply and returns; a setting changes the copy and only then calls NoteDutSent.
 * Where an argument is parsed as a word, flag or number, a refused one leaves the copy as it was,
 * adds nothing to the reply and skips NoteDutSent. Connections and materials are kept as positions
 * in the name tables, which serve both parsing and answering.
 */
#include "remote/RemoteDutCmds.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "foundation/ConnectionCodes.h"
#include "platform/base/TextCodec.h"
#include "remote/RemoteCmdCtx.h"
#include "remote/RemoteState.h"

namespace {

constexpr int kDutWindings = CRemoteDutValues::kWindings;
constexpr int kDutTerminals = CRemoteDutValues::kTerminals;

// The connection names by definition code; the codes above (instrument transformer, arbitrary
// three-phase) have none.
constexpr std::string_view kConnNames[] = {"-", "D", "Y", "YN", "Z", "ZN", "I"};
// The position is the code kept in wireMaterial: CopperANSI is stored as 1 and looked up by 1 for
// the answer. Reordering the names would change what stored codes mean.
constexpr std::string_view kMaterialNames[] = {"CopperIEC", "CopperANSI", "Aluminium"};

// A code of the copy that the protocol has no name for is answered "?", so that the list keeps
// its places.
void AppendName(CRemoteCmdCtx& ctx, std::span<const std::string_view> names, int code) {
    ctx.Append(code >= 0 && static_cast<size_t>(code) < names.size()
                   ? names[static_cast<size_t>(code)]
                   : std::string_view("?"));
}

// The word's position in kConnNames becomes the code, and the family checks compare it with the
// CONNECTION_ constants, so the table has to keep their order.
bool ParseConnection(std::string_view text, int& code) {
    return CRemoteCmdCtx::ParseWord(text, kConnNames, code);
}

bool IsDeltaFamily(int code) {
    return code == CONNECTION_D || code == CONNECTION_Z || code == CONNECTION_ZN;
}

bool IsStarFamily(int code) {
    return code == CONNECTION_Y || code == CONNECTION_YN;
}

// A winding under a three-phase HV winding: the same family needs an even clock, the other
// family an odd one; anything else (single-phase, not used) does not fit.
bool FitsUnder(int hv, int code, int clock) {
    const bool even = clock % 2 == 0;
    if (IsDeltaFamily(code) || IsStarFamily(code)) {
        // The caller lets only D, Y and YN through as hv, so "not delta" means star here. Under D,
        // a YN with clock 5 fits (other family, odd), while a D with clock 5 does not (same
        // family, odd).
        const bool sameFamily = IsDeltaFamily(code) == IsDeltaFamily(hv);
        return sameFamily == even;
    }
    return false;
}

// The strings of the copy in one list, each followed by ",".
template <typename Strings>
void AppendTexts(CRemoteCmdCtx& ctx, const Strings& texts) {
    for (const std::wstring& text : texts) {
        ctx.AppendText(text);
        ctx.Append(",");
    }
}

}  // namespace

bool IsRemoteVectorGroupAccepted(int hv, int lv, int lvClock, int tv, int tvClock) {
    // A single-phase HV takes no three-phase winding beside it, and a TV only together with an LV.
    if (hv == CONNECTION_SINGLE) {
        return (lv == CONNECTION_SINGLE && tv == CONNECTION_SINGLE &&
                (lvClock == 0 || lvClock == 6)) ||
               (lv == CONNECTION_SINGLE && tv == CONNECTION_NONE) ||
               (lv == CONNECTION_NONE && tv == CONNECTION_NONE);
    }
    // Z and ZN can stand under an HV winding but are refused as the HV winding itself.
    if (hv != CONNECTION_D && !IsStarFamily(hv)) {
        return false;
    }
    if (lv == CONNECTION_NONE && tv == CONNECTION_NONE) {
        return true;
    }
    // An unused LV fails FitsUnder, so a TV without an LV is refused. The clock of an unused TV is
    // not looked at.
    return FitsUnder(hv, lv, lvClock) && (tv == CONNECTION_NONE || FitsUnder(hv, tv, tvClock));
}

void RemoteCmd_DutSetLock(CRemoteCmdCtx& ctx) {
    CRemoteDutValues& dut = ctx.Dut();
    if (ctx.query) {
        ctx.AppendInt(dut.lock);
        ctx.EndLine();
        return;
    }
    bool on = false;
    if (CRemoteCmdCtx::ParseFlag(ctx.Argument(0), on)) {
        dut.lock = on ? 1 : 0;
        ctx.State().NoteDutSent();
    }
}

void RemoteCmd_DutSetWindingName(CRemoteCmdCtx& ctx) {
    CRemoteDutValues& dut = ctx.Dut();
    if (ctx.query) {
        AppendTexts(ctx, dut.windingName);
        ctx.EndList();
        return;
    }
    for (int w = 0; w < kDutWindings; ++w) {
        dut.windingName[static_cast<size_t>(w)] =
            plat::Decode(plat::Codec::Windows1252, ctx.Argument(w));
    }
    ctx.State().NoteDutSent();
}

void RemoteCmd_DutSetTerminalName(CRemoteCmdCtx& ctx) {
    CRemoteDutValues& dut = ctx.Dut();
    if (ctx.query) {
        for (const auto& labels : dut.terminal) {
            AppendTexts(ctx, labels);
        }
        ctx.EndList();
        return;
    }
    // The labels come as one flat list, winding by winding, in the order the query writes them:
    // label t of winding 1 is argument kDutTerminals + t.
    for (int w = 0; w < kDutWindings; ++w) {
        for (int t = 0; t < kDutTerminals; ++t) {
            dut.terminal[static_cast<size_t>(w)][static_cast<size_t>(t)] =
                plat::Decode(plat::Codec::Windows1252, ctx.Argument(w * kDutTerminals + t));
        }
    }
    ctx.State().NoteDutSent();
}

void RemoteCmd_DutSetVectorGroup(CRemoteCmdCtx& ctx) {
    CRemoteDutValues& dut = ctx.Dut();
    if (ctx.query) {
        AppendName(ctx, kConnNames, dut.connection[0]);
        // HV carries no clock, so the reply reads HV, LV, LV clock, TV, TV clock, the same order
        // in which the setting takes its arguments.
        for (size_t w = 1; w < kDutWindings; ++w) {
            ctx.Append(",");
            AppendName(ctx, kConnNames, dut.connection[w]);
            ctx.Append(",");
            ctx.AppendInt(dut.clock[w]);
        }
        ctx.EndLine();
        return;
    }
    int hv = 0;
    int lv = 0;
    int tv = 0;
    int lvClock = 0;
    int tvClock = 0;
    // All five arguments are parsed and the group is judged as a whole before the first write, so
    // the copy never holds half of a new vector group.
    if (!ParseConnection(ctx.Argument(0), hv) || !ParseConnection(ctx.Argument(1), lv) ||
        !CRemoteCmdCtx::ParseInt(ctx.Argument(2), lvClock, 0, 11) ||
        !ParseConnection(ctx.Argument(3), tv) ||
        !CRemoteCmdCtx::ParseInt(ctx.Argument(4), tvClock, 0, 11) ||
        !IsRemoteVectorGroupAccepted(hv, lv, lvClock, tv, tvClock)) {
        return;
    }
    dut.connection = {hv, lv, tv};
    dut.clock[1] = lvClock;
    dut.clock[2] = tvClock;
    ctx.State().NoteDutSent();
}

void RemoteCmd_DutSetTempCoeff(CRemoteCmdCtx& ctx) {
    CRemoteDutValues& dut = ctx.Dut();
    if (ctx.query) {
        for (const uint16_t material : dut.wireMaterial) {
            AppendName(ctx, kMaterialNames, material);
            ctx.Append(",");
        }
        ctx.EndList();
        return;
    }
    // Collected apart from the copy: an unknown third word must not leave the first two already
    // changed.
    std::array<uint16_t, kDutWindings> materials{};
    for (int w = 0; w < kDutWindings; ++w) {
        int code = 0;
        if (!CRemoteCmdCtx::ParseWord(ctx.Argument(w), kMaterialNames, code)) {
            return;
        }
        materials[static_cast<size_t>(w)] = static_cast<uint16_t>(code);
    }
    dut.wireMaterial = materials;
    ctx.State().NoteDutSent();
}
