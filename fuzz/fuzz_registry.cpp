// The registry store is a text file that people edit by hand: loading any bytes must fail
// cleanly or give a tree that saves and loads back to the very same tree.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/base/Registry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    plat::Registry registry{std::filesystem::path()};
    if (!registry.LoadText(input)) {
        return 0;
    }
    const std::string saved = registry.ToText();
    plat::Registry reloaded{std::filesystem::path()};
    if (plat::Status status = reloaded.LoadText(saved); !status) {
        std::fprintf(stderr, "saved text does not load: %s\n", status.error().message.c_str());
        std::abort();
    }
    if (reloaded.ToText() != saved) {
        std::fprintf(stderr, "the tree changed on the way through the file\n");
        std::abort();
    }
    return 0;
}
