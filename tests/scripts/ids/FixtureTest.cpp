// The check_ids self-test's test file: it copies some of the other fixture's ids, keeps one id of
// its own and defines numbers that are no ids.
namespace fixture_test {
namespace {

constexpr int kOk = 23001;               // reported: a copy of fixture_ids::kOk
constexpr int kList = 23004;             // fixture_ids::kList is another name
constexpr int kRow = 23011;              // reported: fixture_test::kRow is 23010 there
constexpr int kField = 10031;            // reported unless skipped: a copy in 10000-19999
constexpr unsigned kInvalidName = 3008;  // reported: a built-in text's id, copied
constexpr int kOwnRow = 29990;           // an id of this test's own: one home
// constexpr int kCommented = 23002;
const wchar_t* const kLabel = L"23002";  // no constant of an integer
constexpr int kStepMs = 3008;            // a quantity, no text id
constexpr int kDraws = 23001;            // a count, no control id

void Use() {
    constexpr int kCancel = 23002;  // reported: a copy of fixture_ids::kCancel
    static_cast<void>(kCancel);
}

}  // namespace

// Another class of the same name's id is its own.
class COtherDlg {
public:
    static constexpr int kDialogId = 23200;
};

}  // namespace fixture_test
