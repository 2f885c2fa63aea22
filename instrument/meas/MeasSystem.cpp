/*
 * Joins the applications to the measuring core: it admits and starts runs, turns the core's status
 * into run states and copies results into its own stores for display. Starts check source values
 * first, pass through Admit, which wipes the traces of the previous start, and go on to
 * CMeasDevice. While a run lasts, the caller polls the UpdateRunState variant of its application,
 * which also picks up errors, dropped starts and stability. Stability counts only from a judgement
 * newer than the last start or operator step. Evaluation methods fetch ratio results from the core
 * before they compute.
 */
#include "instrument/meas/MeasSystem.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "foundation/ConnectionCodes.h"
#include "foundation/LangText.h"
#include "foundation/NoValue.h"
#include "instrument/LockReasons.h"
#include "instrument/SourceLimits.h"
#include "instrument/TempSensors.h"
#include "platform/base/Format.h"

namespace {

constexpr unsigned kTextInterlock = 3220;
constexpr unsigned kTextSystemLocked = 3225;

// The resistance histories (and live resistances) of windings 0, 1 and 2: the third winding
// is measured on channel 3.
constexpr std::array<int, 3> kWindingHistory{0, 1, 3};

// A value a start hands to the source, and the measurement errors that refuse it below and
// above its range.
struct SourceValue {
    const wchar_t* name;
    const wchar_t* unit;
    SourceRange range;
    int errorBelow;
    int errorAbove;
};

constexpr SourceValue kTestCurrent{L"Current", L"A", TEST_CURRENT, MEAS_ERROR_CURRENT_LOW,
                                   MEAS_ERROR_CURRENT_HIGH};
// Without a voltage no current flows; a frequency outside its range is one the supply cannot
// give.
constexpr SourceValue kRatioVoltage{L"Voltage", L"V", RATIO_VOLTAGE, MEAS_ERROR_CURRENT_LOW,
                                    MEAS_ERROR_OVER_VOLTAGE};
constexpr SourceValue kRatioCurrent{L"Current", L"A", RATIO_CURRENT, MEAS_ERROR_CURRENT_LOW,
                                    MEAS_ERROR_CURRENT_HIGH};
constexpr SourceValue kRatioFrequency{L"Frequency", L"Hz", RATIO_FREQUENCY, MEAS_ERROR_SUPPLY_FAIL,
                                      MEAS_ERROR_SUPPLY_FAIL};

// The measurement error that refuses `value`, logged; 0 when the value lies within its range.
int Check(const SourceValue& v, float value, IMeasCore& core) {
    // The lower bound is tested first, and the answer is the error code itself. For kTestCurrent,
    // a value below the range gives MEAS_ERROR_CURRENT_LOW and one above it
    // MEAS_ERROR_CURRENT_HIGH.
    const int error = v.range.IsBelow(value)   ? v.errorBelow
                      : v.range.IsAbove(value) ? v.errorAbove
                                               : 0;
    if (error != 0) {
        core.Log(
            plat::Sprintf(L"Start Refused: %s %g %s", v.name, static_cast<double>(value), v.unit));
    }
    return error;
}

// The test currents a resistance request hands to the source.
int CheckRequest(const MeasDefinitionExt& r, IMeasCore& core) {
    // Only the currents the mode uses are checked, so an empty queue slot, whose mode has none,
    // passes with 0. When both are used, the low-voltage current is checked only if the
    // high-voltage one was accepted, so the first error found is the one reported.
    const RequestCurrents currents = CMeasDevice::CurrentsOf(r.MeasMode);
    const bool hv = currents == RequestCurrents::HV || currents == RequestCurrents::Both;
    const bool lv = currents == RequestCurrents::LV || currents == RequestCurrents::Both;
    const int error = hv ? Check(kTestCurrent, r.CurrentHV, core) : 0;
    return error == 0 && lv ? Check(kTestCurrent, r.CurrentLV, core) : error;
}

// The requests of the queue still to play, so that a run of several requests is refused before
// its first one rather than halfway.
int CheckQueue(const CVectGrpMap& map, IMeasCore& core) {
    // Starts at the cursor: at 2, slots 2 to 5 are checked. A negative cursor is raised to 0 to
    // keep the index valid, and a cursor past the end checks nothing and gives 0, leaving it to
    // the device to report the queue as used up.
    for (int slot = std::max(map.GetQueueIndex(), 0); slot < MEAS_QUEUE_SIZE; ++slot) {
        if (const int error = CheckRequest(map.GetQueue()[slot], core); error != 0) {
            return error;
        }
    }
    return 0;
}

// The alternating source of a ratio sequence.
int CheckRatioSource(const RatioSeq& seq, IMeasCore& core) {
    // Checked in the order voltage, current, frequency; the first value out of range decides the
    // error and is the only one logged.
    for (const auto& [check, value] :
         {std::pair{&kRatioVoltage, seq.fVoltage}, std::pair{&kRatioCurrent, seq.fCurrent},
          std::pair{&kRatioFrequency, seq.fFrequency}}) {
        if (const int error = Check(*check, value, core); error != 0) {
            return error;
        }
    }
    return 0;
}

// The sequences a ratio start would play.
int CheckRatioSequences(const CRatioMeas& ratio, IMeasCore& core) {
    // Capped as in CMeasDevice::PointRatioRun, so the sequences checked here are the ones tested
    // there. No sequences at all gives no error here; the device then refuses the start.
    const int count = std::min<int>(ratio.GetSeqCount(), RATIO_SEQS);
    for (int n = 0; n < count; ++n) {
        if (const int error = CheckRatioSource(ratio.GetSequences()[n], core); error != 0) {
            return error;
        }
    }
    return 0;
}

// A turns-ratio or short-circuit request into the template the run's sequences are built from.
void TakeRatioRequest(CRatioMeas& ratio, const RatioRequest& request) {
    // Leaves the connections alone. They come from SelectRatioConnections or from the run setup
    // that follows.
    ratio.SetSource(request.source);
    ratio.SetGrounding(request.grounding);
    ratio.SetCompensation(request.compensation);
    ratio.SetSecondSide(request.secondSide);
}

// The phase 0..2 of a phase-pair code's low nibble; -1 for none.
int PhaseOfCode(uint8_t code) {
    // Only the low nibble counts, and it is numbered from 1: code 0x12 gives phase 1, while 0x10
    // and 0x14 give -1.
    const int low = code & 0x0F;
    return low >= 1 && low <= 3 ? low - 1 : -1;
}

}  // namespace

CMeasSystem::CMeasSystem(IMeasCore& core) : m_device(core) {
    // Until the first collection every temperature reads as having no value rather than as zero
    // degrees.
    m_temp.values.fill(NO_VALUE_FLOAT);
    // The core is started before its thread loop is enabled, and the indicator and safety calls go
    // to the started core.
    core.Start();
    core.EnableThreadLoop();
    SetIndicator(0, true);
    SetIndicator(1, false);
    InitSafety();
}

// Translates the statuses that the applications share. An unknown status returns false and leaves
// state untouched, so the caller keeps its present run state.
bool CMeasSystem::MapCommonStatus(int status, int& state) const {
    switch (status) {
        case CCoreCodes::STATUS_INTERLOCK:
            state = RUN_LOCKED;
            return true;
        case CCoreCodes::STATUS_STANDBY:
            state = RUN_STANDBY;
            return true;
        case CCoreCodes::STATUS_INITIALIZING:
            state = RUN_INITIALIZING;
            return true;
        case CCoreCodes::STATUS_CHARGING:
            state = RUN_CHARGING;
            return true;
        case CCoreCodes::STATUS_MEASURING:
            state = RUN_MEASURING;
            return true;
        case CCoreCodes::STATUS_DISCHARGING:
            state = RUN_DISCHARGING;
            return true;
        default:
            return false;
    }
}

// Tells whether all selected windings have readings that may be recorded. It needs the run to have
// been measuring at the previous poll too, a judgement made since the last start or step, and the
// wanted flag on each selected winding. Unselected windings are passed over, so with none selected
// the first two conditions alone decide.
uint8_t CMeasSystem::JudgeStable(int state, Readings readings) const {
    // A poll that finds the run measuring for the first time shows Measuring before any record.
    if (state != RUN_MEASURING || m_nRunState != RUN_MEASURING) {
        return 0;
    }
    const LiveReadings live = GetCore().GetLiveReadings();
    // The signed difference keeps the comparison right when the counter wraps. With 10 awaited,
    // judgement 9 gives -1 and is too old; with 0xFFFFFFFF awaited, judgement 1 gives 2 and
    // counts.
    if (static_cast<int32_t>(live.judgement - m_nFirstJudgement) < 0) {
        return 0;
    }
    for (int w = 0; w < 3; ++w) {
        const int history = kWindingHistory[w];
        const bool taken =
            readings == Readings::Stable ? live.stable[history] : live.settled[history];
        if (m_abWindingSel[w] != 0 && !taken) {
            return 0;
        }
    }
    return 1;
}

void CMeasSystem::AwaitNewJudgement() {
    // The judgement present now still belongs to the readings before the change, so the next one
    // is the first to count: at 41, 42 is awaited.
    m_nFirstJudgement = GetCore().GetLiveReadings().judgement + 1;
}

// Returns true only when state or stability changed, so callers can refresh the display on a true
// result. The error bits are read on such a change, after the new state is stored.
bool CMeasSystem::Apply(int state, uint8_t stable) {
    if (state == m_nRunState && stable == m_bStable) {
        return false;
    }
    m_nRunState = state;
    m_bStable = stable;
    UpdateMeasError();
    return true;
}

// Poll for runs without a stability display: m_bStable is passed back unchanged. Ratio results are
// fetched before the status is looked at, so they arrive even when the status is one this poll
// does not map.
bool CMeasSystem::UpdateRunState() {
    TakeRatioResults();
    // Called on its own line, and Apply stands to the left of the || below, so that neither is
    // skipped by short-circuit evaluation. A dropped start makes the poll report a change even if
    // the run state stays the same.
    const bool dropped = NoteDroppedStart();
    int state = m_nRunState;
    if (!MapCommonStatus(GetCore().GetStatus(), state)) {
        return dropped;
    }
    return Apply(state, m_bStable) || dropped;
}

bool CMeasSystem::UpdateRunStateRes() {
    const bool dropped = NoteDroppedStart();
    int state = m_nRunState;
    if (!MapCommonStatus(GetCore().GetStatus(), state)) {
        return dropped;
    }
    return Apply(state, JudgeStable(state)) || dropped;
}

// Tap-changer poll. The tap-changing status splits in two by whether the capture has finished, and
// stability goes by the settled flags instead of the stable ones.
bool CMeasSystem::UpdateRunStateTap() {
    const bool dropped = NoteDroppedStart();
    const int status = GetCore().GetStatus();
    int state = m_nRunState;
    if (status == CCoreCodes::STATUS_TAP_CHANGING) {
        state = GetCore().IsCaptureFinished() ? RUN_TAP_CAPTURED : RUN_TAP_WAIT;
    } else if (!MapCommonStatus(status, state)) {
        return dropped;
    }
    return Apply(state, JudgeStable(state, Readings::StableOrRising)) || dropped;
}

// One core status occurs in several stages of a demagnetisation, so the new state depends on the
// old one. Initializing from 0 gives 2, then charging 3. After measuring, discharging from 4 gives
// 5 and analysing 6; the next initializing, charging, discharging and analysing give 7, 8, 9 and
// 10. A cycle initialisation gives 11, followed by 12, 13 and 14, and analysing leads back to 10.
bool CMeasSystem::UpdateRunStateDemag() {
    const bool dropped = NoteDroppedStart();
    const int old = m_nRunState;
    int state = old;
    switch (GetCore().GetStatus()) {
        case CCoreCodes::STATUS_INTERLOCK:
            state = RUN_LOCKED;
            break;
        case CCoreCodes::STATUS_STANDBY:
            state = RUN_STANDBY;
            break;
        case CCoreCodes::STATUS_DEMAG_CYCLE_INIT:
            state = 11;
            break;
        case CCoreCodes::STATUS_INITIALIZING:
            // The states this status can lead to are left as they are. Without the test, a second
            // poll would find old at 2, match none of the earlier stages and jump to 12. The
            // charging, discharging and analysing cases are guarded in the same way.
            if (old != 2 && old != 7 && old != 12) {
                state = old == 0 ? 2 : (old == 5 || old == 6) ? 7 : 12;
            }
            break;
        case CCoreCodes::STATUS_CHARGING:
            if (old != 3 && old != 8 && old != 13) {
                state = (old == 0 || old == 2) ? 3 : (old == 5 || old == 6 || old == 7) ? 8 : 13;
            }
            break;
        case CCoreCodes::STATUS_MEASURING:
            state = RUN_MEASURING;
            break;
        case CCoreCodes::STATUS_DISCHARGING:
            if (old != 5 && old != 9 && old != 14) {
                state = old == 4 ? 5 : old == 8 ? 9 : 14;
            }
            break;
        case CCoreCodes::STATUS_DEMAG_ANALYZING:
            if (old != 6 && old != 10) {
                state = (old == 4 || old == 5) ? 6 : 10;
            }
            break;
        default:
            return dropped;
    }
    return Apply(state, JudgeStable(state)) || dropped;
}

// Turns the core's error bits into one code, the number of the bit. With no bit set, the code is
// left as it was; it is not cleared here.
void CMeasSystem::UpdateMeasError() {
    // Several errors can come together (a weak reversed ratio raises 0x2 and 0x4); the lowest
    // one is reported, so that none of them is lost. A code already reported stays while its
    // bit is still set: an error that follows from it (the over-voltage of a run switched off
    // on a supply offset) does not replace the cause.
    const uint32_t bits = static_cast<uint32_t>(GetCore().GetErrorBits()) & 0x3FFEu;
    // The range test comes before the shift, because shifting by a negative or too large code
    // would be undefined.
    const bool reported = m_nMeasError >= 1 && m_nMeasError <= MEAS_ERROR_DEFINITION &&
                          (bits & (1u << static_cast<unsigned>(m_nMeasError))) != 0;
    if (bits != 0 && !reported) {
        // The number of trailing zeros is the index of the lowest set bit: 0x2 and 0x4 together
        // make 0x6, which gives code 1. Bit 0 was masked out because code 0 stands for no error.
        m_nMeasError = std::countr_zero(bits);
    }
}

int CMeasSystem::GetLockReason(std::string* mask) const {
    return GetCore().GetLockReason(mask);
}

// Puts the reason for the lock into the translated "system locked" text. The fault names are fixed
// words; an interlock, like any reason not listed, uses a translated text. The mask is shown only
// for a failed acquisition.
void GetSystemLockedText(const CMeasSystem& system, std::wstring& out) {
    std::string mask;
    std::wstring reason;
    switch (system.GetLockReason(&mask)) {
        case LOCK_OVP:
            reason = L"MeasOVP";
            break;
        case LOCK_SUPPLY_FAULT:
            reason = L"SupplyFail";
            break;
        case LOCK_ADC_FAIL:
            reason = plat::Sprintf(L"ADCFail(%s)", mask);
            break;
        case LOCK_WATCHDOG:
            reason = L"WatchDog";
            break;
        case LOCK_COOLER_OTP:
            reason = L"CoolerOTP";
            break;
        case LOCK_OVER_CURRENT:
            reason = L"SupplyOCP";
            break;
        default:
            reason = LoadLangString(kTextInterlock);
            break;
    }
    out = plat::Sprintf(LoadLangString(kTextSystemLocked), reason);
}

// Compares the core's running count with the last one seen, so a dropped start is reported as a
// change once. The flag m_bStartDropped stays set for GetStartNotRun until the next Admit.
bool CMeasSystem::NoteDroppedStart() {
    const int dropped = GetCore().GetDroppedStarts();
    if (dropped == m_nDroppedSeen) {
        return false;
    }
    m_nDroppedSeen = dropped;
    m_bStartDropped = 1;
    return true;
}

void CMeasSystem::NoteStartNotTaken() {
    // The instrument's own state: the run state follows it only while an application that runs
    // the instrument polls it, and a temperature rise does not.
    m_startNotTaken = GetCore().GetStatus() == CCoreCodes::STATUS_INTERLOCK ? StartNotRun::Locked
                                                                            : StartNotRun::Refused;
}

CMeasSystem::StartNotRun CMeasSystem::GetStartNotRun() const {
    // A start the core accepted and later dropped outranks the note made by NoteStartNotTaken.
    return m_bStartDropped != 0 ? StartNotRun::Locked : m_startNotTaken;
}

// For a run that places no start step. Admitting it with error 0 wipes the marks of the earlier
// start, and the lock count taken here is what HasLockedSinceRunBegan compares with.
void CMeasSystem::BeginRunWithoutSteps() {
    (void)Admit(0);
    GetCore().ClearErrorBits();
    m_nLocksAtRunStart = GetCore().GetLocksEntered();
}

bool CMeasSystem::HasLockedSinceRunBegan() const {
    // A run begun on a locked instrument finds it in the lock it entered before.
    return GetCore().GetStatus() == CCoreCodes::STATUS_INTERLOCK ||
           GetCore().GetLocksEntered() != m_nLocksAtRunStart;
}

// Keeps the lock's error in m_nRunLockBits, apart from the core's own bits, and GetErrorBits
// reports both together. The next Admit drops it.
void CMeasSystem::EndRunWithoutStepsOnLock() {
    m_nRunLockBits = ErrorOfLock(GetLockReason(nullptr));
    m_nMeasError = std::countr_zero(static_cast<uint32_t>(m_nRunLockBits));
}

int CMeasSystem::GetErrorBits() const {
    return GetCore().GetErrorBits() | m_nRunLockBits;
}

// Each start passes through here with the result of its value check. Old marks are wiped even when
// the start is refused, so that the answer is about this start. An error becomes the measurement
// error and returns false; with 0 the earlier error code is left standing.
bool CMeasSystem::Admit(int error) {
    // A new start, placed or refused, answers for itself, and its stability is its own.
    AwaitNewJudgement();
    m_bStartDropped = 0;
    m_startNotTaken = StartNotRun::No;
    m_nRunLockBits = 0;
    if (error == 0) {
        return true;
    }
    m_nMeasError = error;
    return false;
}

// Sets the pair and returns whether it could be selected. The connection text is formatted either
// way, so it follows the pair last set.
bool CMeasSystem::SelectRatioConnections(const RatioConnections& pair) {
    CRatioMeas& ratio = m_device.GetRatio();
    ratio.SetConnections(pair);
    const bool selected = ratio.SelectConnections();
    ratio.FormatConnectionText();
    return selected;
}

// Uses the connections set earlier through SelectRatioConnections. They are selected again after
// the new request values are in the template, and without a valid selection nothing is started.
int CMeasSystem::StartRatioOfConnections(const RatioRequest& request) {
    CRatioMeas& ratio = m_device.GetRatio();
    TakeRatioRequest(ratio, request);
    return ratio.SelectConnections() ? StartRatio1Ph() : 0;
}

int CMeasSystem::StartRatioThreePhase(const RatioRequest& request) {
    CRatioMeas& ratio = m_device.GetRatio();
    TakeRatioRequest(ratio, request);
    // Has to follow TakeRatioRequest, because the sequences are built from the template, and has
    // to precede the start, which checks the values of the built sequences.
    ratio.SetupTrRun();
    return ResetAndStartRatio();
}

int CMeasSystem::StartVectorGroup(const RatioSource& source) {
    CRatioMeas& ratio = m_device.GetRatio();
    ratio.SetSource(source);
    // The second side is set to open explicitly, since the template may still hold the choice of
    // an earlier ratio or short-circuit run.
    ratio.SetSecondSide(SecondSide::Open);
    ratio.SetupVgdRun();
    return StartRatio();
}

int CMeasSystem::StartMagneticBalance(const RatioSource& source, int mode, int middlePhase) {
    CRatioMeas& ratio = m_device.GetRatio();
    ratio.SetSource(source);
    ratio.SetSecondSide(SecondSide::Open);
    // The injection has to be set before SetupMbRun builds the sequences from it.
    ratio.SetMbInjection(mode, middlePhase);
    ratio.SetupMbRun();
    return ResetAndStartRatio();
}

int CMeasSystem::StartRatio() {
    if (!Admit(CheckRatioSequences(GetRatio(), GetCore()))) {
        return 0;
    }
    return m_device.StartRatio();
}

int CMeasSystem::ResetAndStartRatio() {
    if (!Admit(CheckRatioSequences(GetRatio(), GetCore()))) {
        return 0;
    }
    m_device.GetRatio().ResetResults();
    return m_device.StartRatio();
}

int CMeasSystem::StartRatio1Ph() {
    // Checks the template instead of the sequences, as these are only built later, in
    // CMeasDevice::StartRatio1Ph. The ones present now may belong to an earlier run.
    if (!Admit(CheckRatioSource(GetRatio().GetTemplate(), GetCore()))) {
        return 0;
    }
    m_device.GetRatio().ResetResults();
    return m_device.StartRatio1Ph();
}

int CMeasSystem::StartResistance(int nWindings, float current, bool fast) {
    // Outside standby the right-hand side is not evaluated, so Admit does not run, and the error
    // and marks of the present run survive the refused call.
    if (m_nRunState != RUN_STANDBY || !Admit(Check(kTestCurrent, current, GetCore()))) {
        return 0;
    }
    const int started = RequestResistance(nWindings, current, fast);
    if (started != 0) {
        for (int i = 0; i < 3; ++i) {
            // Selects the first nWindings windings for JudgeStable, so 2 gives 1, 1, 0. It is done
            // only after a successful start, so a refusal keeps the earlier selection.
            m_abWindingSel[i] = i < nWindings ? 1 : 0;
        }
    }
    return started;
}

// Plays the slot at the cursor, after checking the currents of all slots from there on. A bad
// current in a later slot therefore refuses the start already here. The index is written only for
// NEXT_STARTED.
int CMeasSystem::RunNextQueuedRequest(int& index) {
    if (!Admit(CheckQueue(m_device.GetMap(), GetCore()))) {
        return NEXT_REFUSED;
    }
    const int result = m_device.RunNextQueuedRequest(-1);
    if (result >= 0) {
        index = result;
        return NEXT_STARTED;
    }
    switch (result) {
        case QUEUE_SLOT_EMPTY:
            return NEXT_SLOT_EMPTY;
        case QUEUE_REFUSED:
            return NEXT_REFUSED;
        default:
            return NEXT_USED_UP;
    }
}

// Starts the next queued request and tells the caller what it measures: kind names the source
// setup, phaseA and phaseB the phases, with -1 for a side not used. The outputs are reset first,
// so they hold 0 and -1 whenever nothing was started.
int CMeasSystem::StartNextResistance(int& kind, int& phaseA, int& phaseB) {
    kind = 0;
    phaseA = -1;
    phaseB = -1;
    // Outside standby the answer is the same as for an empty slot, but the queue is not touched
    // and its cursor stays where it is.
    if (m_nRunState != RUN_STANDBY) {
        return NEXT_SLOT_EMPTY;
    }
    int index = 0;
    const int code = RunNextQueuedRequest(index);
    if (code != NEXT_STARTED) {
        return code;
    }
    // Read after the start, when the slot just played has become the map's current request.
    const MeasDefinitionExt& r = m_device.GetMap().GetRequest();
    const int hv = PhaseOfCode(r.WindingHV);
    const int lv = PhaseOfCode(r.WindingLV);
    switch (r.MeasMode) {
        case RequestMode::Hv32A50V:
        case RequestMode::HvTapChange:
            kind = 1;
            phaseA = hv;
            break;
        case RequestMode::Lv32A50V:
        case RequestMode::LvTapChange:
            kind = 2;
            phaseB = lv;
            break;
        case RequestMode::Hv16A100V:
            kind = 3;
            phaseA = hv;
            break;
        case RequestMode::Lv16A100V:
            kind = 4;
            phaseB = lv;
            break;
        case RequestMode::Dual16A50V:
            kind = 5;
            phaseA = hv;
            phaseB = lv;
            break;
        case RequestMode::YdnMode:
            kind = 6;
            phaseA = hv;
            phaseB = lv;
            break;
        case RequestMode::Classic2R:
            kind = 7;
            phaseA = hv;
            phaseB = lv;
            break;
        default:
            break;
    }
    // Stability then waits only for the sides with a phase. With phase 1 on the high-voltage side
    // alone, the selection is 1, 0, 0; the third winding is not used by queued requests.
    m_abWindingSel = {static_cast<uint8_t>(phaseA >= 0), static_cast<uint8_t>(phaseB >= 0), 0};
    return NEXT_STARTED;
}

int CMeasSystem::SetWindingSelection(bool w1, bool w2, bool w3) {
    // The selection is stored even if no request can be started, and it is the caller's own, where
    // StartNextResistance derives it from the request.
    m_abWindingSel = {static_cast<uint8_t>(w1), static_cast<uint8_t>(w2), static_cast<uint8_t>(w3)};
    if (m_nRunState != RUN_STANDBY) {
        return NEXT_SLOT_EMPTY;
    }
    int index = 0;
    return RunNextQueuedRequest(index);
}

int CMeasSystem::StartDemag(int mode, int phase, int kind, float current, float endRel,
                            float endAbs) {
    // Everything is tested before anything is changed: run state, mode 0 to 2 and kind 1 to 7
    // first, then the current, whose refusal Admit records as the measurement error.
    if (m_nRunState != RUN_STANDBY || mode < 0 || mode > 2 || kind < 1 || kind > 7 ||
        !Admit(Check(kTestCurrent, current, GetCore()))) {
        return 0;
    }
    // Modes 1 and 2 both mean the second side. The flag has to be set before RequestDemag, which
    // shifts the terminal codes by it, and CopyDemResults later uses it to choose the result slot.
    m_bDemagSecondSide = mode != 0 ? 1 : 0;
    return RequestDemag(phase, kind, current, endRel, endAbs);
}

// Translates connection codes into the kinds the terminal map works with. Single-phase windings
// and CT_PT share one kind, and an unknown code gives VG_KIND_NONE.
int CMeasSystem::MapConnectionKind(int code) {
    switch (code) {
        case CONNECTION_D:
            return VG_KIND_D;
        case CONNECTION_Y:
            return VG_KIND_Y;
        case CONNECTION_YN:
            return VG_KIND_YN;
        case CONNECTION_Z:
            return VG_KIND_Z;
        case CONNECTION_ZN:
            return VG_KIND_ZN;
        case CONNECTION_SINGLE:
        case CONNECTION_CT_PT:
            return VG_KIND_SINGLE;
        default:
            return VG_KIND_NONE;
    }
}

namespace {

// A clock number as the definition holds it: 0..12, anything else none (the map then pairs
// nothing).
uint8_t ClockByte(int clock) {
    return static_cast<uint8_t>(clock >= 0 && clock <= 12 ? clock : 0xFF);
}

// Two windings of the same star connection (Y, Yn or single-phase): the pairs for which the
// vector group can be stored as 12, an autotransformer.
bool HaveSameStarConnection(uint32_t a, uint32_t b) {
    return a == b && (a == CONNECTION_Y || a == CONNECTION_YN || a == CONNECTION_SINGLE);
}

}  // namespace

// Starts from a copy of the present definition, so fields not set here, such as the trigger level
// and the short-unused flag, keep their values. Nothing reaches the map until Define at the end.
void CMeasSystem::SetResistanceDefinition(const CResDefinition& def) {
    CVectGrpMap& map = m_device.GetMap();
    MeasDefinition d = map.GetDefinition();
    d.KindHV = static_cast<uint8_t>(MapConnectionKind(static_cast<int>(def.nConnectionA)));
    d.KindLV = static_cast<uint8_t>(MapConnectionKind(static_cast<int>(def.nConnectionB)));
    d.Clock = ClockByte(def.nClock);
    // The flag alone is not enough: both windings must have the same star connection. Yn with Yn
    // is taken as an autotransformer, while D with D is logged and measured as an ordinary pair.
    const bool autoTr =
        def.bClock12 != 0 && HaveSameStarConnection(def.nConnectionA, def.nConnectionB);
    if (def.bClock12 != 0 && !autoTr) {
        GetCore().Log(plat::Sprintf(L"Clock 12 Ignored: Connections %u %u", def.nConnectionA,
                                    def.nConnectionB));
    }
    d.AutoTr = autoTr ? 1 : 0;
    d.ModeYN = def.bYnMode;
    d.TapMode = 0;
    d.NoLowCurrentMode = 0;
    d.PhaseHV = def.abPhasesA;
    d.PhaseLV = def.abPhasesB;
    d.CurrentHV = def.fCurrentA;
    d.CurrentLV = def.fCurrentB;
    d.VoltsHV = SOURCE_WHOLE_VOLTAGE_V;
    d.VoltsLV = SOURCE_WHOLE_VOLTAGE_V;
    map.Define(d);
}

// Defines a tap-changer measurement on one phase. Autotransformer and YN modes are switched off,
// and a side that is not used gets no phases, no current and no voltage, so values from an earlier
// definition cannot leak into it.
void CMeasSystem::SetTapRequest(const TapRequest& request) {
    CVectGrpMap& map = m_device.GetMap();
    MeasDefinition d = map.GetDefinition();
    d.AutoTr = 0;
    d.ModeYN = 0;
    const int phase = request.phase;
    // Exactly one entry is set: phase 1 gives 0, 1, 0. A phase outside 0 to 2 leaves all three at
    // 0.
    const std::array<uint8_t, 3> phases{static_cast<uint8_t>(phase == 0),
                                        static_cast<uint8_t>(phase == 1),
                                        static_cast<uint8_t>(phase == 2)};
    const bool hv = request.hvUsed;
    const bool lv = request.lvUsed;
    d.PhaseHV = hv ? phases : std::array<uint8_t, 3>{};
    d.PhaseLV = lv ? phases : std::array<uint8_t, 3>{};
    d.EngineParam = request.triggerLevel;
    d.CurrentHV = hv ? request.current : 0.0f;
    d.VoltsHV = hv ? SOURCE_WHOLE_VOLTAGE_V : 0.0f;
    d.CurrentLV = lv ? request.current : 0.0f;
    d.VoltsLV = lv ? SOURCE_WHOLE_VOLTAGE_V : 0.0f;
    d.TapMode = 1;
    d.NoLowCurrentMode = 1;
    d.KindHV = static_cast<uint8_t>(MapConnectionKind(request.connectionHV));
    d.KindLV = static_cast<uint8_t>(MapConnectionKind(request.connectionLV));
    d.Clock = ClockByte(request.clock);
    // The stability criterion is not part of the definition; it goes straight to the core.
    m_device.SetCoreOption(request.stability);
    map.Define(d);
}

void CMeasSystem::SetRequestFlag(uint8_t value) {
    m_device.GetMap().SetShortUnused(value);
}

void CMeasSystem::SetCoreOption(float value) {
    m_device.SetCoreOption(value);
}

int CMeasSystem::RequestStop() {
    m_device.RequestStop();
    return 1;
}

void CMeasSystem::RequestNext() {
    m_device.RequestNext();
}

// The operator's step makes the old stability worthless. It is dropped at once, and a new
// judgement is awaited before the core is told to go on, so a reading of the previous step cannot
// pass as stable for the next.
void CMeasSystem::RequestNextWithValue(int value) {
    m_bStable = 0;
    AwaitNewJudgement();
    m_device.RequestNextWithValue(value);
}

// Triggers the capture by hand and, as with an operator step, lets stability start afresh.
void CMeasSystem::TriggerScope() {
    m_bStable = 0;
    AwaitNewJudgement();
    GetCore().ForceCaptureTrigger();
}

void CMeasSystem::ClearAcqHistory() {
    // Judgements made on the history about to be cleared must no longer count as stable.
    AwaitNewJudgement();
    GetCore().ClearAcqHistory();
}

bool CMeasSystem::GetDemagFlag() const {
    return GetCore().IsDemagDone();
}

bool CMeasSystem::GetCoreFlag() const {
    return GetCore().IsTapFeedback();
}

void CMeasSystem::InitSafety() {
    GetCore().InitSafety();
}

void CMeasSystem::StartBlink(int pattern) {
    GetCore().StartBlink(pattern);
}

// The numbering is crossed: index 0 switches output B, and any other index switches output A.
void CMeasSystem::SetIndicator(int index, bool on) {
    if (index == 0) {
        GetCore().SetOutputB(on);
    } else {
        GetCore().SetOutputA(on);
    }
}

int CMeasSystem::SetRiseState(int value) {
    m_nRiseState = value;
    return 1;
}

// Looks up which phase of the second winding belongs to a phase of the first. A phase outside 0 to
// 2 is treated as phase 0; the result is -1 when the table holds no pair.
int CMeasSystem::GetPairedPhase(int kindA, int kindB, int clock, int phase) {
    if (phase < 0 || phase > 2) {
        phase = 0;
    }
    const uint8_t code =
        CVectGrpMap::Lookup(MapConnectionKind(kindA), MapConnectionKind(kindB), clock, phase);
    return PhaseOfCode(code);
}

// Inverts GetPairedPhase by trying the three phases in order; the first match wins. A phaseB of -1
// therefore finds the first phase that has no partner.
int CMeasSystem::FindPhaseByPairedPhase(int kindA, int kindB, int clock, int phaseB) {
    for (int p = 0; p < 3; ++p) {
        if (GetPairedPhase(kindA, kindB, clock, p) == phaseB) {
            return p;
        }
    }
    return -1;
}

// Builds a classic resistance request by hand, without the definition and the map's pairing. Each
// winding has its own pair of multiplexer codes: 4 and 8, then 64 and 128, then 32 and 16. The
// source codes depend on the number of windings: without fast, the positive side is 4 and the
// negative one 8, 128 or 16 for one, two or three windings; with fast, they are 2 and 1 in each
// case.
int CMeasSystem::RequestResistance(int nWindings, float current, bool fast) {
    MeasDefinitionExt r{};
    r.VoltageLimit = 0;
    r.CurrentHV = current;
    r.SourceHV[0] = fast ? 2 : 4;
    r.OutShort = 0;
    r.EngineMux[0] = 4;
    r.EngineMux[1] = 8;
    switch (nWindings) {
        case 1:
            r.SourceHV[1] = fast ? 1 : 8;
            r.MeasMode = RequestMode::Classic2R;
            break;
        case 2:
            r.SourceHV[1] = fast ? 1 : 128;
            r.EngineMux[2] = 64;
            r.EngineMux[3] = 128;
            r.MeasMode = RequestMode::Classic2R;
            break;
        case 3:
            r.SourceHV[1] = fast ? 1 : 16;
            r.EngineMux[2] = 64;
            r.EngineMux[3] = 128;
            r.EngineMux[6] = 32;
            r.EngineMux[7] = 16;
            // The third winding's codes stand in entries 6 and 7, which only the four-wire mode
            // passes on to the acquisition.
            r.MeasMode = RequestMode::Classic4R;
            break;
        default:
            // Leaves before SelectRequest, so a wrong number of windings does not disturb the
            // map's current request.
            return 0;
    }
    m_device.GetMap().SelectRequest(r);
    return m_device.RequestMeasurement();
}

// Finds the terminal pair for a phase and connection kind. Kinds 1, 2 and 4 use two phase
// terminals, so phase 2 gives 8 and 2; kinds 3 and 5 pair the phase terminal with 1; kinds 6 and 7
// take 2 and 1 whatever the phase.
int CMeasSystem::RequestDemag(int phase, int kind, float current, float endRel, float endAbs) {
    int m1 = 0;
    int m2 = 0;
    static constexpr std::array<std::array<int, 2>, 3> kDelta{{{2, 4}, {4, 8}, {8, 2}}};
    static constexpr std::array<std::array<int, 2>, 3> kNeutral{{{2, 1}, {4, 1}, {8, 1}}};
    const bool validPhase = phase >= 0 && phase <= 2;
    switch (kind) {
        case 1:
        case 2:
        case 4:
            if (validPhase) {
                m1 = kDelta[phase][0];
                m2 = kDelta[phase][1];
            }
            break;
        case 3:
        case 5:
            if (validPhase) {
                m1 = kNeutral[phase][0];
            }
            m2 = 1;
            break;
        case 6:
        case 7:
            m1 = 2;
            m2 = 1;
            break;
        default:
            break;
    }
    // A terminal left at 0 means that the phase was invalid or the kind unknown, and nothing is
    // started.
    if (m1 == 0 || m2 == 0) {
        return 0;
    }
    if (m_bDemagSecondSide != 0) {
        // Second-side codes occupy the upper half of the byte: 8 and 2 become 128 and 32. The
        // largest code, 8, still fits after the shift.
        m1 <<= 4;
        m2 <<= 4;
    }
    return m_device.StartDemag(m1, m2, current, endRel, endAbs, SOURCE_WHOLE_VOLTAGE_V);
}

LiveReadings CMeasSystem::TakeLiveReadings() const {
    return GetCore().GetLiveReadings();
}

TempReadings CMeasSystem::TakeTempReadings() const {
    return GetCore().GetTempReadings();
}

void CMeasSystem::CopyLiveValues() {
    CopyLiveValues(TakeLiveReadings());
}

void CMeasSystem::CopyLiveValues(const LiveReadings& live) {
    for (int w = 0; w < 3; ++w) {
        // Histories are numbered by channel, so the third winding's value comes from entry 3, not
        // 2.
        m_live.resistance[w] = live.resistance[kWindingHistory[w]];
    }
    m_live.current = live.current;
}

uint32_t CMeasSystem::GetLiveReadings() const {
    return TakeLiveReadings().count;
}

void CMeasSystem::CopyLiveValuesTc() {
    // One snapshot serves resistances, currents and voltages, so that all of them belong to the
    // same moment. Calling the overload without argument here would take a second one.
    const LiveReadings live = TakeLiveReadings();
    CopyLiveValues(live);
    m_live.tapVoltage = {live.voltage[0], live.voltage[1]};
}

void CMeasSystem::CopyTcScopeTraces() {
    m_traces = GetCore().GetCaptureTraces();
}

// Writes only the slot of the side being demagnetised, 0 or 1. The current is always read from the
// first channel, whichever side is connected, and the other side's values stay as they were.
void CMeasSystem::CopyDemResults() {
    const LiveReadings live = TakeLiveReadings();
    const int side = m_bDemagSecondSide != 0 ? 1 : 0;
    m_live.resistance[side] = live.demagResistance;
    m_live.current[side] = live.current[0];
    m_live.demagFlux = {live.flux, live.referenceFlux};
}

void CMeasSystem::TakeRatioResults() {
    RatioResults results;
    // Results are handed on only when the core reports that it gave some, so an unsuccessful call
    // does not overwrite stored results with empty ones.
    if (GetCore().TakeRatioResults(results, m_nRatioGeneration)) {
        m_device.GetRatio().TakeResults(results);
    }
}

void CMeasSystem::EvaluateTrResults() {
    // The counter is read before the results: the steps it counts as complete were handed over
    // before it.
    const int k = GetRatioStepIndex();
    TakeRatioResults();
    CRatioMeas& ratio = m_device.GetRatio();
    // A step measured with its polarity unclassed is averaged over both references. The run
    // leaves the step index at the step count, so the last step measured is the one before it.
    const bool mixed = k >= 1 && k <= 3 && ratio.GetResults()[0][k - 1].aCh[0].Phase == 2;
    // The phase set has to be chosen before ComputeThreePhase, and scaling comes after it; the
    // loop then copies the finished figures.
    ratio.SelectPhaseSet(mixed ? 2 : 0);
    ratio.ComputeThreePhase();
    ratio.ScaleResults();
    for (int s = 0; s < RATIO_STEPS; ++s) {
        const RatioStepResult& step = ratio.GetResults()[0][s];
        m_ratioResults.ratio[s] = step.LineRatio;
        m_ratioResults.ratioScaled[s] = step.ScaledRatio;
        m_ratioResults.ratioPhase[s] = step.PhaseRatio;
        m_ratioResults.phase[s] = step.aCh[0].PhD;
        m_ratioResults.phaseCurrent[s] = step.aCh[0].CuD;
    }
}

void CMeasSystem::EvaluateTrResults1Ph() {
    TakeRatioResults();
    CRatioMeas& ratio = m_device.GetRatio();
    // The single-phase figures come from the evaluation, not from the step results as in
    // EvaluateTrResults. The angles are stored twice, by step and for the vector group display.
    ratio.EvaluateRatio(0);
    const RatioEvaluation& eval = ratio.GetEvaluation();
    for (int s = 0; s < RATIO_STEPS; ++s) {
        m_ratioResults.phase[s] = eval.afAngle[s];
        m_ratioResults.ratio[s] = eval.afRatioF12[s];
        m_ratioResults.ratioScaled[s] = eval.afRatio[s];
        m_ratioResults.ratioPhase[s] = eval.afRatioF2[s];
    }
    m_ratioResults.vgd.afAngle = eval.afAngle;
}

void CMeasSystem::EvaluateVgdResults() {
    TakeRatioResults();
    CRatioMeas& ratio = m_device.GetRatio();
    ratio.EvaluateRatio(0);
    // Run 1 is evaluated in addition to the first evaluation, and the angles and both consistency
    // flags are copied only after the two are done.
    ratio.EvaluateRun(1, 0);
    const RatioEvaluation& eval = ratio.GetEvaluation();
    m_ratioResults.vgd.afAngle = eval.afAngle;
    m_ratioResults.vgd.anConsist = {eval.bConsistA, eval.bConsistB};
}

// Copies the raw voltage pairs of all three channels for each step, but only the first channel's
// current. Nothing is evaluated here.
void CMeasSystem::CopyMbResults() {
    TakeRatioResults();
    const CRatioMeas& ratio = GetRatio();
    for (int s = 0; s < RATIO_STEPS; ++s) {
        const RatioStepResult& step = ratio.GetResults()[0][s];
        for (int c = 0; c < 3; ++c) {
            m_ratioResults.pairs[s][c] = {step.aCh[c].VRawH, step.aCh[c].VRawX};
        }
        m_ratioResults.phaseCurrent[s] = step.aCh[0].CuD;
    }
}

void CMeasSystem::CopySciResults() {
    TakeRatioResults();
    const CRatioMeas& ratio = GetRatio();
    for (int s = 0; s < RATIO_STEPS; ++s) {
        const RatioChannel& ch = ratio.GetResults()[0][s].aCh[0];
        m_ratioResults.phaseCurrent[s] = ch.CuD;
        // A short-circuit run uses the first channel alone, so pairs 1 and 2 of the step are not
        // written and may still hold older values.
        m_ratioResults.pairs[s][0] = {ch.VRawH, ch.VRawX};
    }
}

// Fills the probe table with the internal channels as group 0, followed by the external groups
// that are present, closed up without gaps. If only external groups 1 and 3 answer, they land in
// table groups 1 and 2, and extGroups is 2.
void CMeasSystem::CollectTemperatures() {
    const TempReadings readings = TakeTempReadings();
    ProbeValues& values = m_temp.values;
    // Cleared first, because copyGroup skips invalid channels; without this, a probe that was
    // unplugged would go on showing its last temperature.
    values.fill(NO_VALUE_FLOAT);
    auto copyGroup = [&](int tableGroup, int firstChannel) {
        for (int c = 0; c < PROBE_CHANNELS; ++c) {
            const CTempChannel& ch = readings.channel[firstChannel + c];
            if (ch.m_bValid) {
                values[tableGroup * PROBE_CHANNELS + c] = ch.m_fTemperature;
            }
        }
    };
    copyGroup(0, 0);
    int found = 0;
    // At most PROBE_GROUPS - 1 external groups are taken, since group 0 of the table belongs to
    // the internal channels; further ones are left out.
    for (int g = 0; g < CTempSensors::GROUP_COUNT && found < PROBE_GROUPS - 1; ++g) {
        if (readings.groupPresent[g]) {
            // Counted before the copy, so that the first group found goes to table group 1 and
            // does not overwrite the internal channels.
            ++found;
            copyGroup(found, CTempSensors::INTERNAL_CHANNELS + g * CTempSensors::GROUP_CHANNELS);
        }
    }
    m_temp.extGroups = static_cast<uint16_t>(found);
}

void CMeasSystem::SnapshotProbes(ProbeLive& live) {
    CollectTemperatures();
    live.nExtGroups = m_temp.extGroups;
    live.afTemp = m_temp.values;
}

// Copies the channels in instrument order, without closing gaps between groups, and leaves
// extGroups unchanged. The same index can therefore mean a different probe than after
// CollectTemperatures.
void CMeasSystem::CopyAllTemperatures() {
    const TempReadings readings = TakeTempReadings();
    for (int i = 0; i < PROBE_VALUES; ++i) {
        const CTempChannel& ch = readings.channel[i];
        m_temp.values[i] = ch.m_bValid ? ch.m_fTemperature : NO_VALUE_FLOAT;
    }
}

void CMeasSystem::GetCalibDateText(std::wstring& out) const {
    const DeviceInfo info = GetCore().GetDeviceInfo();
    // Year, month and day are padded with zeros to 4, 2 and 2 digits, so month 3 appears as 03.
    out = plat::Sprintf(L"%.4d%s%.2d%s%.2d", info.calibYear, L"-", info.calibMonth, L"-",
                        info.calibDay);
}

bool CMeasSystem::IsCalibrationValid() const {
    return GetCore().GetDeviceInfo().calibrationValid;
}

std::wstring CMeasSystem::GetCalibrationPath() const {
    return GetCore().GetDeviceInfo().calibrationPath;
}

std::vector<std::wstring> CMeasSystem::GetCalibrationRefused() const {
    return GetCore().GetDeviceInfo().calibrationRefused;
}

void CMeasSystem::GetSerialNumberText(std::wstring& out) const {
    out = GetCore().GetDeviceInfo().serial;
}

void CMeasSystem::GetHardwareIdText(std::wstring& out, bool dashes) const {
    const std::array<uint8_t, 8> id = GetCore().GetDeviceInfo().hardwareId;
    out.clear();
    // Shows six of the eight bytes, the highest index first: bytes 01 02 03 04 05 06 become
    // 06-05-04-03-02-01 with dashes. The test for 5 keeps a dash from leading the text.
    for (int i = 5; i >= 0; --i) {
        if (dashes && i != 5) {
            out += L"-";
        }
        out += plat::Sprintf(L"%02x", static_cast<unsigned>(id[i]));
    }
}

void CMeasSystem::GetHardwareVersionText(std::wstring& out) const {
    out = std::to_wstring(GetCore().GetDeviceInfo().hardwareVersion);
}

void CMeasSystem::GetBoardRevisionText(std::wstring& out) const {
    // Only the low five bits are shown as the revision: 0x23 gives 3.
    out = std::to_wstring(GetCore().GetDeviceInfo().boardRevision & 0x1F);
}

void CMeasSystem::FlushEventLog() {
    std::wstring text;
    // The text is taken from the core even when no sink is set; it is then dropped.
    GetCore().TakeLogText(text);
    if (m_debugSink) {
        m_debugSink(text, true);
    }
}

void CMeasSystem::UpdateStatusView() {
    // The view is optional. The status snapshot is fetched only when there is a view and it is
    // visible, so a hidden one costs nothing.
    if (m_pStatusView != nullptr && m_pStatusView->IsVisible()) {
        m_pStatusView->UpdateRatioDebug(GetCore().GetStatusSnapshot());
    }
}
