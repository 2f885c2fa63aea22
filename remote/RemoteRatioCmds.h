#pragma once

class CRemoteCmdCtx;

// The demagnetisation, turns ratio and vector group commands: the demagnetisation phase of the
// copy, the stored demagnetisation records and the live values of one that runs, the pending
// turns ratio result and the pending vector group result, which a client may poll while the
// measurement runs.
void RemoteCmd_DemSetPhase(CRemoteCmdCtx& ctx);
void RemoteCmd_DemData(CRemoteCmdCtx& ctx);
void RemoteCmd_DemMeas(CRemoteCmdCtx& ctx);
void RemoteCmd_TrDataConnectionRV(CRemoteCmdCtx& ctx);
void RemoteCmd_TrDataConnectionRT(CRemoteCmdCtx& ctx);
void RemoteCmd_TrDataRR(CRemoteCmdCtx& ctx);
void RemoteCmd_TrDataRV(CRemoteCmdCtx& ctx);
void RemoteCmd_TrDataRT(CRemoteCmdCtx& ctx);
void RemoteCmd_TrDataPhase(CRemoteCmdCtx& ctx);
void RemoteCmd_TrDataCurrent(CRemoteCmdCtx& ctx);
void RemoteCmd_TrDataVoltage(CRemoteCmdCtx& ctx);
void RemoteCmd_TrDataFrequency(CRemoteCmdCtx& ctx);
void RemoteCmd_VgdDataPhaseShift(CRemoteCmdCtx& ctx);
void RemoteCmd_VgdDataNeutral(CRemoteCmdCtx& ctx);
void RemoteCmd_VgdDataMatrix(CRemoteCmdCtx& ctx);
