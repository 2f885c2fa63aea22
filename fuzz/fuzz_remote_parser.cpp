#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzRoot.h"
#include "remote/RemoteCmdCtx.h"
#include "remote/RemoteCmdParser.h"

// Input: the bytes a client sends. The first byte chooses where the stream is cut into received
// blocks; the rest is the stream. The commands must not depend on the cuts, none may exceed a
// line, and every command must split and its arguments parse without a fault.

namespace {

using fuzz::Require;

std::vector<std::string> Frame(std::string_view stream, size_t cut) {
    CRemoteFraming framing;
    std::vector<std::string> commands;
    while (!stream.empty()) {
        const size_t n = cut == 0 ? stream.size() : std::min(cut, stream.size());
        framing.Feed(stream.substr(0, n), commands);
        stream.remove_prefix(n);
    }
    return commands;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const size_t cut = data[0] % 17;
    const std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::vector<std::string> whole = Frame(stream, 0);
    Require(Frame(stream, cut) == whole);
    for (const std::string& command : whole) {
        Require(!command.empty() && command.size() <= CRemoteFraming::kLineSize);
        CRemoteCommand split;
        if (!SplitRemoteCommand(command, split)) {
            continue;
        }
        Require(split.arguments.size() <= CRemoteCommand::kMaxArguments);
        for (const std::string& argument : split.arguments) {
            int i = 0;
            float f = 0;
            if (CRemoteCmdCtx::ParseInt(argument, i, -1000, 1000)) {
                Require(i >= -1000 && i <= 1000);
            }
            if (CRemoteCmdCtx::ParseFloat(argument, f, -1e6f, 1e6f)) {
                Require(f >= -1e6f && f <= 1e6f);
            }
            int w = 5;
            if (CRemoteCmdCtx::ParseWinding(argument, w, true)) {
                Require(w >= -1 && w <= 2);
            }
        }
    }
    return 0;
}
