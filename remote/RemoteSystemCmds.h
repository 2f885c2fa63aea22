#pragma once

#include <cstdint>
#include <string>

class CRemoteCmdCtx;

// The system and measurement control commands: identity, local and remote operation, the
// hand-over of the copy, the application and the measurement keys, state and error.
void RemoteCmd_Idn(CRemoteCmdCtx& ctx);
void RemoteCmd_Versions(CRemoteCmdCtx& ctx);
void RemoteCmd_CalDate(CRemoteCmdCtx& ctx);
void RemoteCmd_Gtl(CRemoteCmdCtx& ctx);
void RemoteCmd_Ren(CRemoteCmdCtx& ctx);
void RemoteCmd_Mode(CRemoteCmdCtx& ctx);
void RemoteCmd_Testing(CRemoteCmdCtx& ctx);
void RemoteCmd_Vnc(CRemoteCmdCtx& ctx);
void RemoteCmd_RemoteToLocal(CRemoteCmdCtx& ctx);
void RemoteCmd_MeasApp(CRemoteCmdCtx& ctx);
void RemoteCmd_MeasStart(CRemoteCmdCtx& ctx);
void RemoteCmd_MeasStop(CRemoteCmdCtx& ctx);
void RemoteCmd_MeasContinue(CRemoteCmdCtx& ctx);
void RemoteCmd_MeasState(CRemoteCmdCtx& ctx);
void RemoteCmd_MeasError(CRemoteCmdCtx& ctx);

// The name of an instrument core status code, "UnknownState" for a code without one.
[[nodiscard]] const char* RemoteStateName(int statusCode);
// The words of the core's error bits as MEAS:Error answers them, without the line end.
[[nodiscard]] std::string RemoteErrorWords(int errorBits);
