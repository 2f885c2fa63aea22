/*
 * Turns an errno value into an Error with the system's text.
 */
#include "platform/base/Result.h"

#include <system_error>

namespace plat {

Error ErrnoError(int err, const std::string& what) {
    return Error{err, what + ": " + std::generic_category().message(err)};
}

}  // namespace plat
