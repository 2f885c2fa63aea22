#pragma once

#include <cstdint>
#include <functional>

#include "remote/RemoteState.h"

class CRemoteCmdCtx;

// The winding resistance commands: the resistance settings and phase choices of the copy, the
// stored results of the resistance store, and the live values and the measuring sequence of
// the running measurement.
void RemoteCmd_ResSetMode(CRemoteCmdCtx& ctx);
void RemoteCmd_ResSetTempUse(CRemoteCmdCtx& ctx);
void RemoteCmd_ResSetWindingSelect(CRemoteCmdCtx& ctx);
void RemoteCmd_ResSetCurrent(CRemoteCmdCtx& ctx);
void RemoteCmd_ResSetPhaseSelect(CRemoteCmdCtx& ctx);
void RemoteCmd_ResDataR(CRemoteCmdCtx& ctx);
void RemoteCmd_ResDataU(CRemoteCmdCtx& ctx);
void RemoteCmd_ResDataI(CRemoteCmdCtx& ctx);
void RemoteCmd_ResDataT(CRemoteCmdCtx& ctx);
void RemoteCmd_ResMeasR(CRemoteCmdCtx& ctx);
void RemoteCmd_ResMeasU(CRemoteCmdCtx& ctx);
void RemoteCmd_ResMeasI(CRemoteCmdCtx& ctx);
void RemoteCmd_ResMeasT(CRemoteCmdCtx& ctx);
void RemoteCmd_ResMeasState(CRemoteCmdCtx& ctx);
void RemoteCmd_ResMeasSequence(CRemoteCmdCtx& ctx);

// The items a query of stored results per winding and phase answers: every winding's three
// phases without arguments, one winding's three with one argument, one phase (1..3) of a
// winding with two; each item (winding, phase 0..2) in turn. False, with no item, for a
// refused argument. "Classic" names winding -1 where `classic` allows it.
enum class RemoteClassic : uint8_t { Refused, Allowed };
[[nodiscard]] bool ForEachRemoteWindingPhase(const CRemoteCmdCtx& ctx, RemoteClassic classic,
                                             const std::function<void(int w, int p)>& item);

// The phase choices of the resistance and the heat run share their forms.
// Clears the nine choices, then chooses `phase` (0..2) of HV and the phases paired with it on
// the windings `winding` names: every winding for -1, else that one alone. The pairing follows
// the copy's connections and clocks; a winding without a paired phase gets none.
void SelectRemotePairedPhases(const CRemoteDutValues& dut,
                              CRemoteSettingValues::PhaseChoice& choice, int phase, int winding);
// "HV," the three choices, ";LV," ..., ";TV," ... for the query without arguments; the three
// choices of the winding given as its one argument otherwise.
void AnswerRemotePhaseChoice(CRemoteCmdCtx& ctx, const CRemoteSettingValues::PhaseChoice& choice);
