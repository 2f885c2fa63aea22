#include "platform/ui/core/UiExecutor.h"

#include <condition_variable>
#include <mutex>
#include <optional>

#include "platform/ui/core/MessageQueue.h"

namespace ui {

namespace {

// The caller's side of one Invoke: the first outcome counts.
struct Call {
    std::mutex mutex;
    std::condition_variable done;
    std::optional<InvokeResult> result;

    void Finish(InvokeResult r) {
        {
            std::lock_guard lock(mutex);
            if (result) {
                return;
            }
            result = r;
        }
        done.notify_all();
    }
};

// Travels inside the queued task: when the task is dropped unrun (queue closed), the last copy
// going away releases the caller.
class Unrun {
public:
    explicit Unrun(std::shared_ptr<Call> call) : m_call(std::move(call)) {}
    ~Unrun() { m_call->Finish(InvokeResult::NotRun); }
    Unrun(const Unrun&) = delete;
    Unrun& operator=(const Unrun&) = delete;

private:
    std::shared_ptr<Call> m_call;
};

}  // namespace

bool UiExecutor::PostTask(std::function<void()> fn) const {
    return m_queue->PostTask(std::move(fn));
}

bool UiExecutor::HasPosted() const {
    return m_queue->HasPosted();
}

InvokeResult UiExecutor::Invoke(std::function<void()> fn) const {
    if (m_queue->IsClosed()) {
        return InvokeResult::NotRun;
    }
    if (std::this_thread::get_id() == m_uiThread) {
        fn();
        return InvokeResult::Ran;
    }
    auto call = std::make_shared<Call>();
    auto guard = std::make_shared<Unrun>(call);
    static_cast<void>(m_queue->PostTask([fn = std::move(fn), call, guard] {
        fn();
        call->Finish(InvokeResult::Ran);
    }));
    guard.reset();
    std::unique_lock lock(call->mutex);
    call->done.wait(lock, [&] { return call->result.has_value(); });
    return *call->result;
}

}  // namespace ui
