#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <numbers>
#include <vector>

#include "sim/src/util/CounterRng.h"
#include "sim/src/util/GaussianRows.h"
#include "sim/src/util/NoiseKernels.h"

namespace sim {
namespace {
// Its own names: the sim tests are compiled together.
namespace noisekernels {

// Doubles between a and b, counted along the number line.
int64_t UlpsApart(double a, double b) {
    const auto ordered = [](double v) {
        const auto bits = std::bit_cast<int64_t>(v);
        return bits < 0 ? std::numeric_limits<int64_t>::min() - bits : bits;
    };
    const int64_t d = ordered(a) - ordered(b);
    return d < 0 ? -d : d;
}

// The library's values, which the kernels stand in for.
double LibraryCosTwoPi(double u) {
    return std::cos(2.0 * std::numbers::pi * u);
}
double LibraryGaussian(double u1, double u2) {
    return std::sqrt(-2.0 * std::log(u1)) * LibraryCosTwoPi(u2);
}

// A uniform as the counter generator gives it: k 2^-53, k in 1..2^53.
double UniformOf(uint64_t bits) {
    return static_cast<double>((bits >> 11) + 1) * 0x1.0p-53;
}

// The ends of the arguments' intervals and the points where the reductions change, with the
// doubles next to them: u = 0 and 1 and just inside, the cosine's quadrant edges (u = k/4) and
// the points halfway between them where the quadrant number's rounding turns, the logarithm's
// powers of two, its cut at sqrt(2)/2 and its smallest argument.
std::vector<double> EdgeArguments(bool forCosine) {
    std::vector<double> bases{0x1.0p-53, 0x1.0p-52, 3 * 0x1.0p-53, 0x1.0p-30, 0x1.0p-3,
                              0.25,      0.5,       0.75,          1.0,       std::sqrt(0.5)};
    if (forCosine) {
        for (const double b : {0.0, 0.125, 0.375, 0.625, 0.875, 0.1, 1.0 / 3.0, 0.9})
            bases.push_back(b);
    } else {
        for (int e = 1; e <= 52; e += 3)
            bases.push_back(std::ldexp(1.0, -e));
    }
    std::vector<double> args;
    for (const double b : bases) {
        double below = b;
        double above = b;
        args.push_back(b);
        for (int i = 0; i < 3; ++i) {
            below = std::nextafter(below, 0.0);
            above = std::nextafter(above, 2.0);
            args.push_back(below);
            args.push_back(above);
        }
    }
    std::erase_if(args, [&](double u) { return u > 1.0 || u < 0.0 || (!forCosine && u == 0.0); });
    return args;
}

// The edges and a few million uniforms of the generator, in groups of four.
std::vector<double> Arguments(bool forCosine, uint64_t stream) {
    std::vector<double> args = EdgeArguments(forCosine);
    constexpr uint64_t kDraws = uint64_t{1} << 22;
    const uint64_t key = CounterRng::StreamKey(59, stream);
    for (uint64_t i = 0; i < kDraws; ++i)
        args.push_back(UniformOf(CounterRng::KeyedBits(key, i)));
    while (args.size() % 4 != 0)
        args.push_back(1.0);
    return args;
}

struct Agreement {
    int64_t maxUlps = 0;
    double worstArgument = 0.0;
    std::size_t differing = 0;
    std::size_t count = 0;
    void Add(double u, double value, double library) {
        const int64_t ulps = UlpsApart(value, library);
        if (ulps > maxUlps) {
            maxUlps = ulps;
            worstArgument = u;
        }
        differing += ulps != 0 ? 1 : 0;
        ++count;
    }
    void Report(const char* what) const {
        std::printf(
            "%s: %zu arguments, %zu differ from the library's, at most by %lld ulp (at %a)\n", what,
            count, differing, static_cast<long long>(maxUlps), worstArgument);
    }
};

using Kernel = void (*)(const double*, double*);

// Both kernels and each width against the library, within `bound` ulp.
TEST(NoiseKernelsTest, LogarithmAndCosineStayWithinAnUlpOfTheLibrary) {
    struct Case {
        const char* name;
        bool cosine;
        Kernel plain;
        Kernel wide;
        double (*library)(double);
        int64_t bound;
    };
    const Case cases[] = {
        {"log(u)", false, &noise::LogPlain, &noise::LogWide, [](double u) { return std::log(u); },
         1},
        {"cos(2 pi u)", true, &noise::CosTwoPiPlain, &noise::CosTwoPiWide, &LibraryCosTwoPi, 1},
    };
    for (const Case& c : cases) {
        const std::vector<double> args =
            Arguments(c.cosine, c.cosine ? CounterRng::kConverterNoise : CounterRng::kAuxInput);
        Agreement agreement;
        std::array<double, 4> plain{};
        std::array<double, 4> wide{};
        for (std::size_t i = 0; i < args.size(); i += 4) {
            c.plain(&args[i], plain.data());
            if (noise::WideAvailable()) {
                c.wide(&args[i], wide.data());
                for (std::size_t l = 0; l < 4; ++l) {
                    ASSERT_EQ(std::bit_cast<uint64_t>(wide[l]), std::bit_cast<uint64_t>(plain[l]))
                        << c.name << " wide and plain differ at " << args[i + l];
                }
            }
            for (std::size_t l = 0; l < 4; ++l) {
                const double u = args[i + l];
                const double library = c.library(u);
                ASSERT_LE(UlpsApart(plain[l], library), c.bound)
                    << c.name << " at u = " << std::hexfloat << u << ": " << plain[l]
                    << ", the library " << library;
                agreement.Add(u, plain[l], library);
            }
        }
        agreement.Report(c.name);
    }
}

// The Gaussian is the kernels' radius times their cosine, bit for bit at every width, and so
// within a few ulp of the library's (an ulp from each function, through the root and the
// product). The grouped draws of the counter generator are these, for every mask.
TEST(NoiseKernelsTest, GaussiansComeFromTheKernelsAndStayNearTheLibrary) {
    const std::vector<double> u1 = Arguments(false, CounterRng::kConverterNoise + 1);
    const std::vector<double> u2 = Arguments(true, CounterRng::kConverterNoise + 2);
    const std::size_t n = std::min(u1.size(), u2.size());
    Agreement agreement;
    for (std::size_t i = 0; i + 4 <= n; i += 4) {
        std::array<double, 4> logs{};
        std::array<double, 4> cosines{};
        std::array<double, 4> plain{};
        std::array<double, 4> wide{};
        noise::LogPlain(&u1[i], logs.data());
        noise::CosTwoPiPlain(&u2[i], cosines.data());
        noise::GaussiansPlain(&u1[i], &u2[i], plain.data());
        if (noise::WideAvailable())
            noise::GaussiansWide(&u1[i], &u2[i], wide.data());
        else
            wide = plain;
        for (std::size_t l = 0; l < 4; ++l) {
            const double composed = std::sqrt(-2.0 * logs[l]) * cosines[l];
            ASSERT_EQ(std::bit_cast<uint64_t>(plain[l]), std::bit_cast<uint64_t>(composed));
            ASSERT_EQ(std::bit_cast<uint64_t>(wide[l]), std::bit_cast<uint64_t>(composed));
            const double library = LibraryGaussian(u1[i + l], u2[i + l]);
            ASSERT_LE(UlpsApart(plain[l], library), 4)
                << "u1 " << std::hexfloat << u1[i + l] << " u2 " << u2[i + l];
            agreement.Add(u1[i + l], plain[l], library);
        }
    }
    agreement.Report("sqrt(-2 log u1) cos(2 pi u2)");

    std::array<uint64_t, 4> keys{};
    for (std::size_t c = 0; c < keys.size(); ++c)
        keys[c] = CounterRng::StreamKey(7, CounterRng::kConverterNoise + c);
    for (const unsigned mask : {0x1u, 0x5u, 0xEu, 0xFu}) {
        for (uint64_t index = 0; index < 4096; ++index) {
            std::array<double, 4> drawn{};
            CounterRng::KeyedGaussians(keys, index, mask, drawn);
            std::array<double, 4> u1s{1.0, 1.0, 1.0, 1.0};
            std::array<double, 4> u2s{};
            for (std::size_t c = 0; c < 4; ++c) {
                u1s[c] = CounterRng::KeyedUniform(keys[c], 2 * index);
                u2s[c] = CounterRng::KeyedUniform(keys[c], 2 * index + 1);
            }
            std::array<double, 4> expected{};
            noise::GaussiansPlain(u1s.data(), u2s.data(), expected.data());
            for (std::size_t c = 0; c < 4; ++c) {
                if ((mask >> c) & 1u) {
                    ASSERT_EQ(drawn[c], expected[c]) << "mask " << mask << " index " << index;
                }
            }
        }
    }
}

// The rows drawn straight from the keys, at each width (an odd count of rows too) and through the
// block a consumer keeps, are each stream's own draws bit for bit: from index 0, across blocks,
// stepping back, and where the uniforms' counters 2 index and 2 index + 1 wrap around.
TEST(NoiseKernelsTest, RowsOfGaussiansAreEachStreamsOwnDraws) {
    std::array<uint64_t, 4> keys{};
    for (std::size_t c = 0; c < keys.size(); ++c)
        keys[c] = CounterRng::StreamKey(13, CounterRng::kConverterNoise + c);
    const auto expectRow = [&](const double* row, uint64_t index, const char* what) {
        for (std::size_t c = 0; c < 4; ++c) {
            ASSERT_EQ(std::bit_cast<uint64_t>(row[c]),
                      std::bit_cast<uint64_t>(CounterRng::KeyedGaussian(keys[c], index)))
                << what << " index " << index << " stream " << c;
        }
    };

    struct Case {
        uint64_t first;
        std::size_t rows;
    };
    const Case cases[] = {{0, 1},
                          {0, 4096},
                          {12345, 7},
                          {987654321, 1 << 16},
                          {uint64_t{1} << 40, 33},
                          {(uint64_t{1} << 63) - 3, 6},
                          {~uint64_t{0} - 2, 3}};
    for (const Case& c : cases) {
        struct Width {
            const char* name;
            noise::GaussianRowsFn rows;
            bool available;
        };
        const Width widths[] = {{"plain", &noise::GaussianRowsPlain, true},
                                {"wide", &noise::GaussianRowsWide, noise::WideAvailable()},
                                {"widest", &noise::GaussianRowsWidest, noise::WidestAvailable()},
                                {"library", nullptr, true}};
        for (const Width& w : widths) {
            if (!w.available)
                continue;
            std::vector<double> out(4 * c.rows + 4, -7.0);
            if (w.rows != nullptr)
                w.rows(keys.data(), c.first, c.rows, out.data());
            else
                CounterRng::KeyedGaussianRows(keys, c.first, c.rows, out.data());
            for (std::size_t r = 0; r < c.rows; ++r)
                expectRow(&out[4 * r], c.first + r, w.name);
            for (std::size_t i = 4 * c.rows; i < out.size(); ++i)
                ASSERT_EQ(out[i], -7.0) << w.name << " wrote past its rows";
        }
    }

    GaussianRows rows(keys);
    const uint64_t order[] = {0,    1,  2,  15, 16, 17,  40, 39,   38, 3, 1000,
                              1015, 16, 31, 32, 47, 999, 0,  1031, 1,  2, ~uint64_t{0}};
    for (const uint64_t index : order)
        expectRow(rows.At(index).data(), index, "block");
}

}  // namespace noisekernels
}  // namespace
}  // namespace sim
