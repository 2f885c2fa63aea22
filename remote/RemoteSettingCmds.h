#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>
#include <type_traits>

#include "remote/RemoteCmdCtx.h"
#include "remote/RemoteState.h"
#include "testrecord/SettingTable.h"
#include "testrecord/SetupData.h"

// The handlers of the commands that read and change one value of the settings copy. Each is a
// row of the command table: the setting (its accessors, or its row of the settings table, which
// holds its range) and its words are template arguments, so that every such command is one line of
// the table and not one more function. They change the copy in local and in remote mode alike.

// The two words of a flag: the one that sets it to 1, the one that sets it to 0.
struct CRemoteFlagWords {
    std::string_view on;
    std::string_view off;
};

inline constexpr CRemoteFlagWords kRemoteOneZero{"1", "0"};

// A flag of the copy through its getter and setter.
template <auto Get, auto Set, const CRemoteFlagWords& Words>
void RemoteCmd_SetupFlag(CRemoteCmdCtx& ctx) {
    CSetupData& setup = ctx.Settings().setup;
    if (ctx.query) {
        ctx.Append((setup.*Get)() == 1 ? Words.on : Words.off);
        ctx.EndLine();
        return;
    }
    const std::string_view words[] = {Words.off, Words.on};
    int index = 0;
    if (CRemoteCmdCtx::ParseWord(ctx.Argument(0), words, index)) {
        using Value = std::remove_cvref_t<decltype((setup.*Get)())>;
        (setup.*Set)(static_cast<Value>(index));
    }
}

// A numeric setting of the settings table that the client writes as a number with decimals:
// its row gives the range, the decimals of the query and the scale the client writes it in (a
// percentage of a stored fraction has the scale 100).
template <SettingId Id>
void RemoteCmd_SetupFloat(CRemoteCmdCtx& ctx) {
    CSetupData& setup = ctx.Settings().setup;
    if (ctx.query) {
        const CSettingRow& row = SettingRowOf(Id);
        ctx.AppendFixed(
            static_cast<float>(setup.GetSetting(Id)) * static_cast<float>(row.remotePerStored),
            row.remoteDecimals);
        ctx.EndLine();
        return;
    }
    float parsed = 0.0f;
    if (CRemoteCmdCtx::ParseFloat(ctx.Argument(0), parsed, std::numeric_limits<float>::lowest(),
                                  std::numeric_limits<float>::max())) {
        (void)setup.SetRemoteSetting(Id, 0, parsed);
    }
}

// A numeric setting of the settings table that the client writes as a whole number.
template <SettingId Id>
void RemoteCmd_SetupInt(CRemoteCmdCtx& ctx) {
    CSetupData& setup = ctx.Settings().setup;
    if (ctx.query) {
        ctx.AppendInt(static_cast<int>(setup.GetSetting(Id)));
        ctx.EndLine();
        return;
    }
    int parsed = 0;
    if (CRemoteCmdCtx::ParseInt(ctx.Argument(0), parsed, std::numeric_limits<int>::min(),
                                std::numeric_limits<int>::max())) {
        (void)setup.SetRemoteSetting(Id, 0, parsed);
    }
}

// Six "1"/"0" flags of the temperature channels; one word that is neither refuses all six.
template <auto Get, auto Set>
void RemoteCmd_SetupChannelFlags(CRemoteCmdCtx& ctx) {
    CSetupData& setup = ctx.Settings().setup;
    if (ctx.query) {
        for (int i = 0; i < CSetupData::kTempChannels; ++i) {
            ctx.AppendInt((setup.*Get)(i));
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
    for (int i = 0; i < CSetupData::kTempChannels; ++i) {
        (setup.*Set)(i, parsed[static_cast<size_t>(i)]);
    }
}
