#pragma once

class CRemoteCmdCtx;

// The heat run and temperature rise commands besides their plain settings: the heat run's
// phase choice of the copy, its stored series and live values; the temperature rise's data set
// of the copy, its stored data sets and the values of the running test.
void RemoteCmd_HrSetPhaseSelect(CRemoteCmdCtx& ctx);
void RemoteCmd_HrData(CRemoteCmdCtx& ctx);
void RemoteCmd_HrDataTSensor(CRemoteCmdCtx& ctx);
void RemoteCmd_HrDataTCalc(CRemoteCmdCtx& ctx);
void RemoteCmd_HrDataTest(CRemoteCmdCtx& ctx);
void RemoteCmd_HrMeasAverageTemp(CRemoteCmdCtx& ctx);
void RemoteCmd_HrMeasPhase(CRemoteCmdCtx& ctx);
void RemoteCmd_HrMeasAuxiliary(CRemoteCmdCtx& ctx);
void RemoteCmd_RisSetTest(CRemoteCmdCtx& ctx);
void RemoteCmd_RisDataTSensor(CRemoteCmdCtx& ctx);
void RemoteCmd_RisDataTCalc(CRemoteCmdCtx& ctx);
void RemoteCmd_RisDataTest(CRemoteCmdCtx& ctx);
void RemoteCmd_RisMeasTCalc(CRemoteCmdCtx& ctx);
void RemoteCmd_RisMeasState(CRemoteCmdCtx& ctx);
void RemoteCmd_RisMeasStable(CRemoteCmdCtx& ctx);
