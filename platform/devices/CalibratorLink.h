#pragma once

#include <string_view>

namespace plat {

// The line to an external reference source that takes ASCII command texts.
class ICalibratorLink {
public:
    virtual ~ICalibratorLink() = default;

    // False when the link is not connected or the text was not sent whole.
    virtual bool WriteAscii(std::string_view text) = 0;
};

}  // namespace plat
