#include "sim/src/util/NoiseKernels.h"

// The helpers here that take and give four-lane vectors, and the counter generator's mixing,
// are always inlined into the kernels compiled for those vectors alone: no call passes such a
// vector, so the calling convention the warning is about never applies.
#pragma GCC diagnostic ignored "-Wpsabi"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>

#include "sim/src/util/CounterRng.h"

namespace sim::noise {
namespace {

#if defined(__x86_64__) && defined(__GNUC__)
#define SIM_WIDE_NOISE 1
#define SIM_WIDE_TARGET __attribute__((target("avx2")))
#define SIM_WIDEST_TARGET __attribute__((target("avx512f,avx512dq")))
#else
#define SIM_WIDE_NOISE 0
#define SIM_WIDE_TARGET
#define SIM_WIDEST_TARGET
#endif

#define SIM_INLINE inline __attribute__((always_inline))

using Pair = double __attribute__((vector_size(2 * sizeof(double))));
using Quad = double __attribute__((vector_size(4 * sizeof(double))));
using PairBits = int64_t __attribute__((vector_size(2 * sizeof(int64_t))));
using QuadBits = int64_t __attribute__((vector_size(4 * sizeof(int64_t))));
using PairUnsigned = uint64_t __attribute__((vector_size(2 * sizeof(uint64_t))));
using QuadUnsigned = uint64_t __attribute__((vector_size(4 * sizeof(uint64_t))));
using Oct = double __attribute__((vector_size(8 * sizeof(double))));
using OctBits = int64_t __attribute__((vector_size(8 * sizeof(int64_t))));
using OctUnsigned = uint64_t __attribute__((vector_size(8 * sizeof(uint64_t))));

// The square roots of a vector's lanes, each correctly rounded as std::sqrt gives it.
SIM_INLINE Pair SquareRoot(Pair v) {
#if SIM_WIDE_NOISE
    return __builtin_ia32_sqrtpd(v);
#else
    return Pair{std::sqrt(v[0]), std::sqrt(v[1])};
#endif
}

// Two halves of the narrow root: the shared loop calls it from code compiled without the wide
// vectors, and the function that inlines the loop for them merges it again.
SIM_INLINE Quad SquareRoot(Quad v) {
    const Pair lo = SquareRoot(Pair{v[0], v[1]});
    const Pair hi = SquareRoot(Pair{v[2], v[3]});
    return Quad{lo[0], lo[1], hi[0], hi[1]};
}

// Two halves of the four-lane root, for the eight-lane kernel in the same way.
SIM_INLINE Oct SquareRoot(Oct v) {
    const Quad lo = SquareRoot(Quad{v[0], v[1], v[2], v[3]});
    const Quad hi = SquareRoot(Quad{v[4], v[5], v[6], v[7]});
    return Oct{lo[0], lo[1], lo[2], lo[3], hi[0], hi[1], hi[2], hi[3]};
}

template <std::size_t kLanes>
struct VectorOf;
template <>
struct VectorOf<2> {
    using V = Pair;
    using I = PairBits;
    using U = PairUnsigned;
};
template <>
struct VectorOf<4> {
    using V = Quad;
    using I = QuadBits;
    using U = QuadUnsigned;
};
template <>
struct VectorOf<8> {
    using V = Oct;
    using I = OctBits;
    using U = OctUnsigned;
};

template <std::size_t kLanes>
struct Lanes {
    using V = typename VectorOf<kLanes>::V;
    using I = typename VectorOf<kLanes>::I;
    using U = typename VectorOf<kLanes>::U;

    SIM_INLINE static V Load(const double* p) {
        V v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    SIM_INLINE static void Store(double* p, V v) { std::memcpy(p, &v, sizeof v); }
    SIM_INLINE static V Splat(double value) {
        V v;
        for (std::size_t i = 0; i < kLanes; ++i)
            v[i] = value;
        return v;
    }
    SIM_INLINE static I Bits(V v) { return std::bit_cast<I>(v); }
    SIM_INLINE static V Double(I i) { return std::bit_cast<V>(i); }
};

// c[0] + c[1] z + ... + c[7] z^7 (and + c[8] z^8 + c[9] z^9 for ten), in pairs joined by z^2,
// z^4 and z^8, so that the terms are worked out side by side rather than one after another.
template <typename V>
SIM_INLINE V Polynomial8(const double* c, V z, V z2, V z4) {
    const V p01 = c[0] + c[1] * z;
    const V p23 = c[2] + c[3] * z;
    const V p45 = c[4] + c[5] * z;
    const V p67 = c[6] + c[7] * z;
    return (p01 + z2 * p23) + z4 * (p45 + z2 * p67);
}
template <typename V>
SIM_INLINE V Polynomial10(const double* c, V z, V z2, V z4) {
    const V p89 = c[8] + c[9] * z;
    return Polynomial8(c, z, z2, z4) + (z4 * z4) * p89;
}

// Adding and taking away 1.5 * 2^52 rounds a double of magnitude below 2^51 to an integer; the
// sum's low bits hold that integer.
constexpr double kRoundingShift = 0x1.8p52;

// log(u) = e log 2 + log(f) for u = 2^e f, f in [sqrt(2)/2, sqrt(2)); with x = f - 1 (exact) and
// s = x / (2 + x), log(f) = 2 atanh(s) = 2s + s R(s^2), R(z) = 2z/3 + 2z^2/5 + ..., where
// 2s = x - s x = x - x^2/2 + s x^2/2. With s^2 <= 0.0295, ten terms of R leave a relative error
// below 2^-60. log 2 is split so that e times its upper part is exact.
constexpr double kLn2Hi = 0x1.62e42fefa2000p-1;
constexpr double kLn2Lo = 0x1.9ef35793c7673p-41;
// The bits of sqrt(2)/2: an exponent field and a mantissa that decide where f is cut.
constexpr int64_t kSqrtHalfBits = 0x3FE6A09E667F3BCD;
constexpr int64_t kOneBits = 0x3FF0000000000000;
constexpr int64_t kExponentField = static_cast<int64_t>(0xFFF0000000000000ULL);
constexpr double kLogR[10] = {0x1.5555555555555p-1, 0x1.999999999999ap-2, 0x1.2492492492492p-2,
                              0x1.c71c71c71c71cp-3, 0x1.745d1745d1746p-3, 0x1.3b13b13b13b14p-3,
                              0x1.1111111111111p-3, 0x1.e1e1e1e1e1e1ep-4, 0x1.af286bca1af28p-4,
                              0x1.8618618618618p-4};

template <std::size_t kLanes>
SIM_INLINE typename Lanes<kLanes>::V Log(typename Lanes<kLanes>::V u) {
    using L = Lanes<kLanes>;
    using V = typename L::V;
    using I = typename L::I;
    using U = typename L::U;
    const I bits = L::Bits(u);
    // The offset from sqrt(2)/2's bits carries into the exponent field exactly where f leaves
    // [sqrt(2)/2, sqrt(2)): its exponent field is e, and taking it off u's bits leaves f. With
    // the exponent's bias put back, e + 1023 is positive and shifts out without a sign.
    const I offset = bits - kSqrtHalfBits;
    const V f = L::Double(bits - (offset & kExponentField));
    const I biased = (offset + kOneBits) & kExponentField;
    const I biasedE = std::bit_cast<I>(std::bit_cast<U>(biased) >> 52);
    const V ed =
        (L::Double(biasedE + std::bit_cast<int64_t>(kRoundingShift)) - kRoundingShift) - 1023.0;
    const V x = f - 1.0;
    const V s = x / (2.0 + x);
    const V z = s * s;
    const V z2 = z * z;
    const V r = z * Polynomial10(kLogR, z, z2, z2 * z2);
    const V halfSquare = 0.5 * x * x;
    // The leading part e log 2 + x with its rounding error kept, and the small rest added to
    // that error, so that the result is rounded about once.
    const V ln2Part = ed * kLn2Hi;
    const V lead = ln2Part + x;
    const V back = lead - ln2Part;
    const V leadError = (ln2Part - (lead - back)) + (x - back);
    return lead + (leadError - (halfSquare - (s * (halfSquare + r) + ed * kLn2Lo)));
}

// pi/2 in three parts: the first two of 33 bits, so that their products with a quadrant number
// up to 4 are exact, the third the rest; together within 1e-37 of pi/2.
constexpr double kHalfPi1 = 0x1.921fb54400000p+0;
constexpr double kHalfPi2 = 0x1.0b4611a600000p-34;
constexpr double kHalfPi3 = 0x1.3198a2e037073p-69;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Taylor coefficients of cos r = 1 - r^2/2 + r^4 C(r^2) and sin r = r + r^3 S(r^2), for
// |r| <= pi/4 (r^2 <= 0.617): the first term left out is below 2^-60 of the result.
constexpr double kCos[8] = {0x1.5555555555555p-5,   -0x1.6c16c16c16c17p-10, 0x1.a01a01a01a01ap-16,
                            -0x1.27e4fb7789f5cp-22, 0x1.1eed8eff8d898p-29,  -0x1.93974a8c07c9dp-37,
                            0x1.ae7f3e733b81fp-45,  -0x1.6827863b97d97p-53};
constexpr double kSin[8] = {-0x1.5555555555555p-3,  0x1.1111111111111p-7,   -0x1.a01a01a01a01ap-13,
                            0x1.71de3a556c734p-19,  -0x1.ae64567f544e4p-26, 0x1.6124613a86d09p-33,
                            -0x1.ae7f3e733b81fp-41, 0x1.952c77030ad4ap-49};
// Splits a double into halves of 26 bits whose products are exact.
constexpr double kSplitter = 0x1.0000002p27;

// cos(x) for x = 2 pi u rounded, u in [0, 1]: the quadrant k = round(4u) (exact), the remainder
// r = x - k pi/2 in two parts (x - k p1 is exact, the rest summed with its rounding error kept),
// |r| <= pi/4, and cos x = cos r, -sin r, -cos r, sin r by k mod 4. Both polynomials are worked
// out in every lane and the quadrant picks one, without a branch on the noise.
template <std::size_t kLanes>
SIM_INLINE typename Lanes<kLanes>::V CosTwoPi(typename Lanes<kLanes>::V u) {
    using L = Lanes<kLanes>;
    using V = typename L::V;
    using I = typename L::I;
    const V x = kTwoPi * u;
    const V shifted = 4.0 * u + kRoundingShift;
    const I k = L::Bits(shifted);
    const V kd = shifted - kRoundingShift;
    const V t = x - kd * kHalfPi1;
    const V w = kd * kHalfPi2;
    const V r1 = t - w;
    const V back = r1 - t;
    const V r1Error = (t - (r1 - back)) + (-w - back);
    const V rLo0 = r1Error - kd * kHalfPi3;
    const V r = r1 + rLo0;
    const V rLo = rLo0 - (r - r1);

    const V z = r * r;
    // z's rounding error, exactly, from r's halves.
    const V split = kSplitter * r;
    const V rHi = split - (split - r);
    const V rTail = r - rHi;
    const V zError = ((rHi * rHi - z) + 2.0 * rHi * rTail) + rTail * rTail;

    const V z2 = z * z;
    const V z4 = z2 * z2;
    const V pc = Polynomial8(kCos, z, z2, z4);
    const V halfZ = 0.5 * z;
    const V w1 = 1.0 - halfZ;
    const V cosR = w1 + ((((1.0 - w1) - halfZ) - 0.5 * zError) + (z2 * pc - r * rLo));

    const V ps = Polynomial8(kSin, z, z2, z4);
    const V sinR = r + ((z * r) * ps + (rLo - halfZ * rLo));

    // All ones in the odd quadrants' lanes.
    const I odd = -(k & 1);
    const V chosen = L::Double((L::Bits(sinR) & odd) | (L::Bits(cosR) & ~odd));
    // Quadrants 1 and 2 take the negative.
    const I sign = ((k + 1) & 2) << 62;
    return L::Double(L::Bits(chosen) ^ sign);
}

template <std::size_t kLanes>
SIM_INLINE void LogLanes(const double* u, double* out) {
    using L = Lanes<kLanes>;
    for (std::size_t i = 0; i < 4; i += kLanes)
        L::Store(out + i, Log<kLanes>(L::Load(u + i)));
}

template <std::size_t kLanes>
SIM_INLINE void CosTwoPiLanes(const double* u, double* out) {
    using L = Lanes<kLanes>;
    for (std::size_t i = 0; i < 4; i += kLanes)
        L::Store(out + i, CosTwoPi<kLanes>(L::Load(u + i)));
}

// The radius sqrt(-2 log u1) of four draws, from the root of each vector.
template <std::size_t kLanes>
SIM_INLINE void GaussianLanes(const double* u1, const double* u2, double* out) {
    using L = Lanes<kLanes>;
    for (std::size_t i = 0; i < 4; i += kLanes) {
        const auto radius = SquareRoot(-2.0 * Log<kLanes>(L::Load(u1 + i)));
        L::Store(out + i, radius * CosTwoPi<kLanes>(L::Load(u2 + i)));
    }
}

// The counter generator's uniform (k + 1) 2^-53 of the top 53 bits k of a draw, converted
// exactly from the halves of k + 1 (no vector instruction converts 64-bit integers here): the
// upper one in the mantissa of 2^84, the lower in that of 2^52, both taken off again in sums
// that are exact, and so equal to the generator's own conversion.
template <std::size_t kLanes>
SIM_INLINE typename Lanes<kLanes>::V UniformOfBits(typename Lanes<kLanes>::U bits) {
    using L = Lanes<kLanes>;
    using I = typename L::I;
    const auto k = (bits >> 11) + 1;
    const auto hi =
        L::Double(std::bit_cast<I>((k >> 32) | 0x4530000000000000ULL)) - 0x1.00000001p84;
    const auto lo = L::Double(std::bit_cast<I>((k & 0xFFFFFFFFULL) | 0x4330000000000000ULL));
    return (hi + lo) * 0x1.0p-53;
}

// The uniforms of the draws key ^ counter, lane by lane. Two-lane vectors have no 64-bit
// multiply (it would take three of 32 bits each): there each lane is mixed on its own.
template <std::size_t kLanes>
SIM_INLINE typename Lanes<kLanes>::V Uniforms(typename Lanes<kLanes>::U key,
                                              typename Lanes<kLanes>::U counter) {
    if constexpr (kLanes == 2) {
        typename Lanes<kLanes>::V u;
#pragma GCC unroll 2
        for (std::size_t l = 0; l < kLanes; ++l)
            u[l] = CounterRng::KeyedUniform(key[l], counter[l]);
        return u;
    } else {
        return UniformOfBits<kLanes>(CounterRng::Mix(key ^ counter));
    }
}

// Row after row of KeyedGaussians: each index's two uniforms 2 index and 2 index + 1 of every
// stream's key. The values go out in the order of the rows, lane l of a vector taking stream
// l mod 4: a narrow vector holds part of a row, a vector of eight two rows.
template <std::size_t kLanes>
SIM_INLINE void GaussianRowLanes(const uint64_t* keys, uint64_t first, std::size_t rows,
                                 double* out) {
    using L = Lanes<kLanes>;
    using U = typename L::U;
    constexpr std::size_t kVectors = kLanes < 4 ? 4 / kLanes : 1;
    constexpr std::size_t kRowsPerStep = kLanes > 4 ? kLanes / 4 : 1;
    U key[kVectors];
    for (std::size_t v = 0; v < kVectors; ++v) {
        for (std::size_t l = 0; l < kLanes; ++l)
            key[v][l] = keys[(v * kLanes + l) % 4];
    }
    U rowOfLane;
    for (std::size_t l = 0; l < kLanes; ++l)
        rowOfLane[l] = l / 4;
    for (std::size_t r = 0; r < rows; r += kRowsPerStep) {
        const U index = 2 * (first + r + rowOfLane);
#pragma GCC unroll 2
        for (std::size_t v = 0; v < kVectors; ++v) {
            const auto u1 = Uniforms<kLanes>(key[v], index);
            const auto u2 = Uniforms<kLanes>(key[v], index + 1);
            const auto radius = SquareRoot(-2.0 * Log<kLanes>(u1));
            const auto drawn = radius * CosTwoPi<kLanes>(u2);
            double* to = out + 4 * r + kLanes * v;
            if (r + kRowsPerStep <= rows) {
                L::Store(to, drawn);
            } else {
                // The last row of an odd count: the vector's second row is not asked for.
                double whole[kLanes];
                L::Store(whole, drawn);
                std::memcpy(to, whole, 4 * (rows - r) * sizeof(double));
            }
        }
    }
}

}  // namespace

void LogPlain(const double* u, double* out) {
    LogLanes<2>(u, out);
}

void CosTwoPiPlain(const double* u, double* out) {
    CosTwoPiLanes<2>(u, out);
}

void GaussiansPlain(const double* u1, const double* u2, double* out) {
    GaussianLanes<2>(u1, u2, out);
}

void GaussianRowsPlain(const uint64_t* keys, uint64_t first, std::size_t rows, double* out) {
    GaussianRowLanes<2>(keys, first, rows, out);
}

bool WideAvailable() {
#if SIM_WIDE_NOISE
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

SIM_WIDE_TARGET void LogWide(const double* u, double* out) {
    LogLanes<4>(u, out);
}

SIM_WIDE_TARGET void CosTwoPiWide(const double* u, double* out) {
    CosTwoPiLanes<4>(u, out);
}

SIM_WIDE_TARGET void GaussiansWide(const double* u1, const double* u2, double* out) {
#if SIM_WIDE_NOISE
    GaussianLanes<4>(u1, u2, out);
#else
    GaussianLanes<2>(u1, u2, out);
#endif
}

SIM_WIDE_TARGET void GaussianRowsWide(const uint64_t* keys, uint64_t first, std::size_t rows,
                                      double* out) {
#if SIM_WIDE_NOISE
    GaussianRowLanes<4>(keys, first, rows, out);
#else
    GaussianRowLanes<2>(keys, first, rows, out);
#endif
}

bool WidestAvailable() {
#if SIM_WIDE_NOISE
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq");
#else
    return false;
#endif
}

SIM_WIDEST_TARGET void GaussianRowsWidest(const uint64_t* keys, uint64_t first, std::size_t rows,
                                          double* out) {
#if SIM_WIDE_NOISE
    GaussianRowLanes<8>(keys, first, rows, out);
#else
    GaussianRowLanes<2>(keys, first, rows, out);
#endif
}

GaussiansFn Gaussians() {
    static const GaussiansFn chosen = WideAvailable() ? &GaussiansWide : &GaussiansPlain;
    return chosen;
}

GaussianRowsFn GaussianRows() {
    static const GaussianRowsFn chosen = WidestAvailable() ? &GaussianRowsWidest
                                         : WideAvailable() ? &GaussianRowsWide
                                                           : &GaussianRowsPlain;
    return chosen;
}

}  // namespace sim::noise
