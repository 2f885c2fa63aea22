#pragma once

#include <sys/resource.h>

// The CPU seconds this process has used so far, all its threads, user and system: the measure
// of a benchmark's cost that a loaded machine disturbs least, where wall time counts every wait
// for a core as well.
namespace bench {

inline double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace bench
