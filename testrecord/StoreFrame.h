#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <utility>

#include "foundation/MyBinFile.h"
#include "instrument/meas/MeasStatus.h"
#include "testrecord/SlotArray.h"
#include "testrecord/StoreIo.h"

// The record slots of one result store, shared by all nine stores: a fixed number of slots,
// the used ones contiguous from slot 0, and the application's data-present flag in the
// measurement status. Only the slots written so far take memory (CSlotArray).
//
// TRecord needs:
//   bool IsUsed() const   the slot holds a record (its time is set)
//   void Clear()          the cleared slot: time 0, keys -1, values as the store gives them
//   TRecord{}             a slot never written: unused, and what Clear makes of a new record
//
// Only the live stores report to the measurement status: a store of a test loaded beside the
// live one has no status (nullptr), so listing, loading or exporting it never changes which of
// the live test's editors are locked.
//
// Every index that comes from outside (remote commands, files, list rows) is checked here: an
// index outside the slots reads as no record and changes nothing.
template <class TRecord, int Capacity>
class CStoreFrame {
public:
    static constexpr int kCapacity = Capacity;
    static_assert(Capacity > 0);
    using Slots = CSlotArray<TRecord, static_cast<size_t>(Capacity)>;

    // app: the application id 0..8 whose data-present flag the store owns.
    CStoreFrame(int app, CMeasStatus* pStatus) : m_nApp(app), m_pStatus(pStatus) { ClearAll(); }

    // Every slot cleared and the data-present flag to 0. A written slot keeps what its Clear
    // keeps.
    void Reset() {
        ClearAll();
        SetDataPresent(false);
    }

    // The flag in the measurement status; nothing for a store that is not live.
    void SetDataPresent(bool on) const {
        if (m_pStatus != nullptr) {
            m_pStatus->SetDataPresent(m_nApp, on);
        }
    }
    [[nodiscard]] bool IsLive() const { return m_pStatus != nullptr; }

    // The used records from slot 0 up to the first unused slot.
    [[nodiscard]] int GetCount() const {
        const size_t held = m_records.Held();
        size_t n = 0;
        while (n < held && m_records[n].IsUsed()) {
            ++n;
        }
        return static_cast<int>(n);
    }
    [[nodiscard]] bool IsFull() const { return GetCount() >= Capacity; }
    [[nodiscard]] static bool IsSlot(int i) { return i >= 0 && i < Capacity; }

    // The slot by index; an index outside the slots is a programming error and throws
    // std::out_of_range. Callers with an index from outside test IsSlot or use FindSlot.
    [[nodiscard]] TRecord& GetRecord(int i) { return m_records[Index(i)]; }
    [[nodiscard]] const TRecord& GetRecord(int i) const { return m_records[Index(i)]; }
    // The used record in slot i, or null.
    [[nodiscard]] const TRecord* FindUsed(int i) const {
        return i >= 0 && i < GetCount() ? &m_records[static_cast<size_t>(i)] : nullptr;
    }

    void ClearRecord(int i) {
        if (IsHeld(i)) {
            m_records[static_cast<size_t>(i)].Clear();
        }
    }
    // Clears a used slot; true when it did. The caller closes the gap with CompactRecords.
    bool DeleteRecord(int i) {
        if (!IsHeld(i) || !m_records[static_cast<size_t>(i)].IsUsed()) {
            return false;
        }
        m_records[static_cast<size_t>(i)].Clear();
        return true;
    }
    void CopyRecord(int from, int to) {
        if (IsSlot(from) && IsSlot(to) && from != to) {
            TRecord& target = m_records[static_cast<size_t>(to)];
            target = std::as_const(m_records)[static_cast<size_t>(from)];
        }
    }
    void SwapRecords(int i, int j) {
        if (IsSlot(i) && IsSlot(j)) {
            std::swap(m_records[static_cast<size_t>(i)], m_records[static_cast<size_t>(j)]);
        }
    }

    // Closes the gaps from slot `from` on: each used record after an unused slot moves down
    // into it, in unchanged order, and its old slot is cleared. True when a record moved.
    bool CompactRecords(int from) {
        if (!IsSlot(from)) {
            return false;
        }
        // No slot past the held ones is used.
        const int held = static_cast<int>(m_records.Held());
        bool moved = false;
        int p = from;
        for (;;) {
            while (p < held && m_records[static_cast<size_t>(p)].IsUsed()) {
                ++p;
            }
            int q = p + 1;
            while (q < held && !m_records[static_cast<size_t>(q)].IsUsed()) {
                ++q;
            }
            if (q >= held) {
                return moved;
            }
            CopyRecord(q, p);
            ClearRecord(q);
            moved = true;
            p = q;
        }
    }

    // The first (or last) used record that matches; -1 when none does.
    template <class Match>
    [[nodiscard]] int FindFirst(Match match) const {
        const int n = GetCount();
        for (int i = 0; i < n; ++i) {
            if (match(m_records[static_cast<size_t>(i)])) {
                return i;
            }
        }
        return -1;
    }
    template <class Match>
    [[nodiscard]] int FindLast(Match match) const {
        for (int i = GetCount() - 1; i >= 0; --i) {
            if (match(m_records[static_cast<size_t>(i)])) {
                return i;
            }
        }
        return -1;
    }

    // The slot a new result goes to: with overwrite on, the first used record with the same
    // keys; otherwise, or when there is none, the slot after the last used one. None when that
    // slot lies beyond the capacity: the store is full and refuses the result.
    template <class SameKeys>
    [[nodiscard]] std::optional<int> SlotForNew(bool overwrite, SameKeys sameKeys) const {
        if (overwrite) {
            const int i = FindFirst(sameKeys);
            if (i >= 0) {
                return i;
            }
        }
        const int n = GetCount();
        if (n >= Capacity) {
            return std::nullopt;
        }
        return n;
    }
    [[nodiscard]] std::optional<int> SlotForNew() const {
        return SlotForNew(false, [](const TRecord&) { return false; });
    }

    // The body's record part: the count of used records, then each record by `write`
    // (void write(CMyBinFile&, const TRecord&)). Throws as the stream does.
    template <class Write>
    void WriteRecords(CMyBinFile& file, Write write) const {
        const int n = GetCount();
        WriteInt(file, n);
        for (int i = 0; i < n; ++i) {
            write(file, m_records[static_cast<size_t>(i)]);
        }
    }

    // Reads what WriteRecords wrote, by `read` (void read(CMyBinFile&, TRecord&)), into fresh
    // slots which it gives back; the store itself is not touched, so that a failed load leaves
    // it as it was. A count above the capacity comes only from a damaged file and throws
    // BINFILE_ERR_END_OF_DATA before any record is read, as the stream's other failures do.
    template <class Read>
    [[nodiscard]] Slots ReadRecords(CMyBinFile& file, Read read) const {
        const int n = ReadCount(file, Capacity);
        Slots records;
        records.Reserve(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            read(file, records[static_cast<size_t>(i)]);
        }
        return records;
    }

    // Puts the records a load has read completely in place of the store's own; the flag goes
    // to 0, since a loaded test counts as having taken no result yet.
    void TakeRecords(Slots&& records) {
        m_records = std::move(records);
        SetDataPresent(false);
    }

private:
    [[nodiscard]] bool IsHeld(int i) const {
        return i >= 0 && static_cast<size_t>(i) < m_records.Held();
    }
    [[nodiscard]] static size_t Index(int i) {
        if (!IsSlot(i)) {
            throw std::out_of_range("record slot");
        }
        return static_cast<size_t>(i);
    }
    void ClearAll() {
        const size_t held = m_records.Held();
        for (size_t i = 0; i < held; ++i) {
            m_records[i].Clear();
        }
    }

    int m_nApp;
    CMeasStatus* m_pStatus;
    Slots m_records;
};
