#pragma once

// The check_ids self-test's product header: a dialog's ids with their one home, and the copies
// that the other fixture makes of them. A line the check must report says so in its comment.
namespace fixture_ids {

inline constexpr int kDialog = 23000;
inline constexpr int kOk = 23001;      // reported: the other fixture copies 23001
inline constexpr int kCancel = 23002;  // reported: a function of the other fixture copies it
inline constexpr int kList = 23003;
inline constexpr int kMainField = 10031;  // reported unless skipped: copied, in 10000-19999
inline constexpr unsigned kTextInvalidName = 3008;  // reported: the other fixture copies 3008
inline constexpr unsigned kTextOnlyHere = 3009;     // no copy

}  // namespace fixture_ids

// A name of the test's namespace, which the test defines with another value.
namespace fixture_test {

inline constexpr int kRow = 23010;  // reported: fixture_test::kRow is 23011 in the other fixture

}  // namespace fixture_test

// A class's own id counts with the class: the other fixture's dialog may have another.
class CFixtureDlg {
public:
    static constexpr int kDialogId = 23100;
};
