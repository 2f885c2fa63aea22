#include "platform/base/Result.h"

#include <cstring>

namespace plat {

Error ErrnoError(int err, const std::string& what) {
    return Error{err, what + ": " + std::strerror(err)};
}

}  // namespace plat
