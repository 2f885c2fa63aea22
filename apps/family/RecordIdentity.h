#pragma once

#include <memory>
#include <utility>

// A copy of what an entry showed, equal to what the entry shows later only while its slot still
// holds that record: the store may change behind a pop-up (a result stored in the same slot, a
// test loaded, a sort from the remote control).
class CRecordIdentity {
public:
    CRecordIdentity() = default;
    template <class Record>
    explicit CRecordIdentity(Record record)
        : m_record(std::make_shared<const Held<Record>>(std::move(record))) {}

    friend bool operator==(const CRecordIdentity& a, const CRecordIdentity& b) {
        return a.m_record == nullptr ? b.m_record == nullptr
                                     : b.m_record != nullptr && a.m_record->Equals(*b.m_record);
    }

private:
    struct Base {
        virtual ~Base() = default;
        [[nodiscard]] virtual bool Equals(const Base& other) const = 0;
    };
    template <class Record>
    struct Held final : Base {
        explicit Held(Record r) : record(std::move(r)) {}
        [[nodiscard]] bool Equals(const Base& other) const override {
            const auto* same = dynamic_cast<const Held*>(&other);
            return same != nullptr && same->record == record;
        }
        Record record;
    };
    std::shared_ptr<const Base> m_record;
};
