#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "foundation/MyBinFile.h"
#include "instrument/MeasStatus.h"
#include "testrecord/StoreIo.h"

// The record slots of one result store, shared by all nine stores: a fixed number of slots,
// the used ones contiguous from slot 0, and the application's data-present flag in the
// measurement status.
//
// TRecord needs:
//   bool IsUsed() const   the slot holds a record (its time is set)
//   void Clear()          the cleared slot: time 0, keys -1, values as the store gives them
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

    // app: the application id 0..8 whose data-present flag the store owns.
    CStoreFrame(int app, CMeasStatus* pStatus) : m_nApp(app), m_pStatus(pStatus) { ClearAll(); }

    // Every slot cleared and the data-present flag to 0.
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
        int n = 0;
        while (n < Capacity && m_records[static_cast<size_t>(n)].IsUsed()) {
            ++n;
        }
        return n;
    }
    [[nodiscard]] bool IsFull() const { return GetCount() >= Capacity; }
    [[nodiscard]] static bool IsSlot(int i) { return i >= 0 && i < Capacity; }

    // The slot by index; an index outside the slots is a programming error and throws
    // std::out_of_range. Callers with an index from outside test IsSlot or use FindSlot.
    [[nodiscard]] TRecord& GetRecord(int i) { return m_records.at(Index(i)); }
    [[nodiscard]] const TRecord& GetRecord(int i) const { return m_records.at(Index(i)); }
    // The used record in slot i, or null.
    [[nodiscard]] const TRecord* FindUsed(int i) const {
        return i >= 0 && i < GetCount() ? &m_records[static_cast<size_t>(i)] : nullptr;
    }

    void ClearRecord(int i) {
        if (IsSlot(i)) {
            m_records[static_cast<size_t>(i)].Clear();
        }
    }
    // Clears a used slot; true when it did. The caller closes the gap with CompactRecords.
    bool DeleteRecord(int i) {
        if (!IsSlot(i) || !m_records[static_cast<size_t>(i)].IsUsed()) {
            return false;
        }
        m_records[static_cast<size_t>(i)].Clear();
        return true;
    }
    void CopyRecord(int from, int to) {
        if (IsSlot(from) && IsSlot(to) && from != to) {
            m_records[static_cast<size_t>(to)] = m_records[static_cast<size_t>(from)];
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
        bool moved = false;
        int p = from;
        for (;;) {
            while (p < Capacity && m_records[static_cast<size_t>(p)].IsUsed()) {
                ++p;
            }
            int q = p + 1;
            while (q < Capacity && !m_records[static_cast<size_t>(q)].IsUsed()) {
                ++q;
            }
            if (q >= Capacity) {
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
    [[nodiscard]] std::vector<TRecord> ReadRecords(CMyBinFile& file, Read read) const {
        const int n = ReadCount(file, Capacity);
        std::vector<TRecord> records(static_cast<size_t>(Capacity));
        for (TRecord& r : records) {
            r.Clear();
        }
        for (int i = 0; i < n; ++i) {
            read(file, records[static_cast<size_t>(i)]);
        }
        return records;
    }

    // Puts the records a load has read completely in place of the store's own; the flag goes
    // to 0, since a loaded test counts as having taken no result yet.
    void TakeRecords(std::vector<TRecord>&& records) {
        if (records.size() != static_cast<size_t>(Capacity)) {
            throw std::invalid_argument("record slots of another capacity");
        }
        m_records = std::move(records);
        SetDataPresent(false);
    }

private:
    [[nodiscard]] static size_t Index(int i) {
        if (!IsSlot(i)) {
            throw std::out_of_range("record slot");
        }
        return static_cast<size_t>(i);
    }
    void ClearAll() {
        m_records.resize(static_cast<size_t>(Capacity));
        for (TRecord& r : m_records) {
            r.Clear();
        }
    }

    int m_nApp;
    CMeasStatus* m_pStatus;
    std::vector<TRecord> m_records;
};
