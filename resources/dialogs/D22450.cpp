// The service window's log page: the list of the event log's last lines, filling the page.
#include "platform/ui/core/Styles.h"
#include "platform/ui/resources/DialogTemplate.h"
#include "resources/dialogs/ServiceIds.h"

namespace resources {

namespace {

constexpr ui::ControlTemplate kD22450Controls[] = {
    {service::kLogList,
     "ListBox",
     ui::style::kChild | ui::style::kVisible | ui::style::kVScroll,
     0,
     L"",
     {0, 0, 190, 110}},
};

}  // namespace

extern const ui::DialogTemplate kDialog22450;
constinit const ui::DialogTemplate kDialog22450{22450,  ui::style::kChild, 0, {0, 0, 190, 110},
                                                L"Log", kD22450Controls};

}  // namespace resources
