#pragma once

class CRemoteCmdCtx;

// The definition commands: the lock, the winding names, the terminal labels, the vector group
// and the wire materials of the definition's copy, in local and in remote mode alike.
void RemoteCmd_DutSetLock(CRemoteCmdCtx& ctx);
void RemoteCmd_DutSetWindingName(CRemoteCmdCtx& ctx);
void RemoteCmd_DutSetTerminalName(CRemoteCmdCtx& ctx);
void RemoteCmd_DutSetVectorGroup(CRemoteCmdCtx& ctx);
void RemoteCmd_DutSetTempCoeff(CRemoteCmdCtx& ctx);

// Whether the connections of the three windings (definition codes) and the clocks of windings 1
// and 2 make a vector group the protocol accepts.
[[nodiscard]] bool IsRemoteVectorGroupAccepted(int hv, int lv, int lvClock, int tv, int tvClock);
