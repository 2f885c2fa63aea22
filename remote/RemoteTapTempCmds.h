#pragma once

class CRemoteCmdCtx;

// The tap changer and temperature commands: the tap changer's outputs and feedback on the
// instrument's safety board, driven directly without a measurement; the live temperature
// inputs, and the sensor table of the settings copy.
void RemoteCmd_TcMove(CRemoteCmdCtx& ctx);
void RemoteCmd_TcSetTimeOut(CRemoteCmdCtx& ctx);
void RemoteCmd_TcFeedback(CRemoteCmdCtx& ctx);
void RemoteCmd_TcButtonLed(CRemoteCmdCtx& ctx);
void RemoteCmd_TempValues(CRemoteCmdCtx& ctx);
void RemoteCmd_TempSetSensor(CRemoteCmdCtx& ctx);
