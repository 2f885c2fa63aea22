#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "remote/RemoteCmdCtx.h"
#include "remote/RemoteState.h"
#include "testrecord/SetupData.h"

// The handlers of the commands that read and change one value of the settings copy. Each is a
// row of the command table: the field of the copy and its range or words are template
// arguments, so that every such command is one line of the table and not one more function.
// They change the copy in local and in remote mode alike.

// The two words of a flag: the one that sets it to 1, the one that sets it to 0.
struct CRemoteFlagWords {
    std::string_view on;
    std::string_view off;
};

// A float setting: its range, the decimals of its query and the scale the client writes it in
// (a percentage of a stored fraction has the scale 100).
struct CRemoteFloatSetting {
    float low = 0.0f;
    float high = 0.0f;
    int decimals = 3;
    float scale = 1.0f;
};

struct CRemoteIntRange {
    int low = 0;
    int high = 0;
};

inline constexpr CRemoteFlagWords kRemoteOneZero{"1", "0"};

template <auto Field, const CRemoteFlagWords& Words>
void RemoteCmd_SetupFlag(CRemoteCmdCtx& ctx) {
    auto& value = ctx.State().Settings().setup.*Field;
    if (ctx.query) {
        ctx.Append(value == 1 ? Words.on : Words.off);
        ctx.EndLine();
        return;
    }
    const std::string_view words[] = {Words.off, Words.on};
    int index = 0;
    if (CRemoteCmdCtx::ParseWord(ctx.Argument(0), words, index)) {
        value = static_cast<std::remove_reference_t<decltype(value)>>(index);
    }
}

template <auto Field, const CRemoteFloatSetting& Setting>
void RemoteCmd_SetupFloat(CRemoteCmdCtx& ctx) {
    float& value = ctx.State().Settings().setup.*Field;
    if (ctx.query) {
        ctx.AppendFixed(value * Setting.scale, Setting.decimals);
        ctx.EndLine();
        return;
    }
    float parsed = 0.0f;
    if (CRemoteCmdCtx::ParseFloat(ctx.Argument(0), parsed, Setting.low, Setting.high)) {
        value = parsed / Setting.scale;
    }
}

template <auto Field, const CRemoteIntRange& Range>
void RemoteCmd_SetupInt(CRemoteCmdCtx& ctx) {
    auto& value = ctx.State().Settings().setup.*Field;
    if (ctx.query) {
        ctx.AppendInt(static_cast<int>(value));
        ctx.EndLine();
        return;
    }
    int parsed = 0;
    if (CRemoteCmdCtx::ParseInt(ctx.Argument(0), parsed, Range.low, Range.high)) {
        value = static_cast<std::remove_reference_t<decltype(value)>>(parsed);
    }
}

// Six "1"/"0" flags of the temperature channels; one word that is neither refuses all six.
template <auto Field>
void RemoteCmd_SetupChannelFlags(CRemoteCmdCtx& ctx) {
    auto& flags = ctx.State().Settings().setup.*Field;
    if (ctx.query) {
        for (const uint8_t flag : flags) {
            ctx.AppendInt(flag);
            ctx.Append(",");
        }
        ctx.EndList();
        return;
    }
    std::array<uint8_t, CSetupData::kTempChannels> parsed{};
    for (size_t i = 0; i < parsed.size(); ++i) {
        bool on = false;
        if (!CRemoteCmdCtx::ParseFlag(ctx.Argument(static_cast<int>(i)), on)) {
            return;
        }
        parsed[i] = on ? 1 : 0;
    }
    flags = parsed;
}
