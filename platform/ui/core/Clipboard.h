#pragma once

#include <mutex>
#include <string>

namespace ui {

// The program's own clipboard for copy and paste between edits; the host's is never touched.
// Any thread.
class Clipboard {
public:
    void SetText(std::wstring text);
    std::wstring Text() const;

private:
    mutable std::mutex m_mutex;
    std::wstring m_text;
};

}  // namespace ui
