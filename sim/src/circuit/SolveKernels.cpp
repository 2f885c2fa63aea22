#include "sim/src/circuit/SolveKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The helpers below that take and give four-lane vectors are always inlined, into the kernels
// compiled for those vectors alone: no call passes such a vector, so the calling convention the
// warning is about never applies.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace sim::kernels {
namespace {

#if defined(__x86_64__) && defined(__GNUC__)
#define SIM_WIDE_KERNELS 1
#define SIM_WIDE_TARGET __attribute__((target("avx2")))
#else
#define SIM_WIDE_KERNELS 0
#define SIM_WIDE_TARGET
#endif

// Products and sums one by one, each rounded: what the vector lanes do for their rows.
inline __attribute__((always_inline)) void AddColumnsRow(const double* b,
                                                         const double* const* columns,
                                                         std::size_t count, double* x,
                                                         std::size_t r) {
    double sum = x[r];
    for (std::size_t k = 0; k < count; ++k) {
        sum += b[k] * columns[k][r];
    }
    x[r] = sum;
}

using Pair = double __attribute__((vector_size(2 * sizeof(double))));
using Quad = double __attribute__((vector_size(4 * sizeof(double))));

template <std::size_t kLanes>
struct VectorOf;
template <>
struct VectorOf<2> {
    using Type = Pair;
};
template <>
struct VectorOf<4> {
    using Type = Quad;
};

template <std::size_t kLanes>
struct Lanes {
    using Vector = typename VectorOf<kLanes>::Type;
    __attribute__((always_inline)) static Vector Load(const double* p) {
        Vector v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    __attribute__((always_inline)) static void Store(double* p, Vector v) {
        std::memcpy(p, &v, sizeof v);
    }
    __attribute__((always_inline)) static Vector Splat(double value) {
        Vector v;
        for (std::size_t i = 0; i < kLanes; ++i) {
            v[i] = value;
        }
        return v;
    }
};

// Rows a few vectors at a time, each taking every column in order: x is read and written once,
// and the vectors of a block carry independent sums, so that the additions of one do not wait
// for those of the others.
template <std::size_t kLanes>
inline __attribute__((always_inline)) void AddColumnsWith(const double* b,
                                                          const double* const* columns,
                                                          std::size_t count, double* x,
                                                          std::size_t n) {
    using L = Lanes<kLanes>;
    using V = typename L::Vector;
    constexpr std::size_t kBlock = 4 * kLanes;
    std::size_t r = 0;
    for (; r + kBlock <= n; r += kBlock) {
        V v0 = L::Load(x + r);
        V v1 = L::Load(x + r + kLanes);
        V v2 = L::Load(x + r + 2 * kLanes);
        V v3 = L::Load(x + r + 3 * kLanes);
        for (std::size_t k = 0; k < count; ++k) {
            const V bk = L::Splat(b[k]);
            const double* column = columns[k] + r;
            v0 += bk * L::Load(column);
            v1 += bk * L::Load(column + kLanes);
            v2 += bk * L::Load(column + 2 * kLanes);
            v3 += bk * L::Load(column + 3 * kLanes);
        }
        L::Store(x + r, v0);
        L::Store(x + r + kLanes, v1);
        L::Store(x + r + 2 * kLanes, v2);
        L::Store(x + r + 3 * kLanes, v3);
    }
    for (; r + kLanes <= n; r += kLanes) {
        V v = L::Load(x + r);
        for (std::size_t k = 0; k < count; ++k) {
            v += L::Splat(b[k]) * L::Load(columns[k] + r);
        }
        L::Store(x + r, v);
    }
    for (; r < n; ++r) {
        AddColumnsRow(b, columns, count, x, r);
    }
}

// Two vectors of rows at a time, so that each column's value is spread over the lanes once
// for both and their sums run side by side; each row still takes the columns in order.
template <std::size_t kLanes>
inline __attribute__((always_inline)) void AddProductWith(const double* a, std::size_t stride,
                                                          std::size_t columns, const double* v,
                                                          const double* start, double* y) {
    using L = Lanes<kLanes>;
    using V = typename L::Vector;
    const std::size_t whole = stride - stride % kLanes;
    std::size_t r = 0;
    for (; r + 2 * kLanes <= whole; r += 2 * kLanes) {
        V sum0 = start != nullptr ? L::Load(start + r) : L::Splat(0.0);
        V sum1 = start != nullptr ? L::Load(start + r + kLanes) : L::Splat(0.0);
        for (std::size_t c = 0; c < columns; ++c) {
            const V vc = L::Splat(v[c]);
            const double* column = a + c * stride + r;
            sum0 += L::Load(column) * vc;
            sum1 += L::Load(column + kLanes) * vc;
        }
        L::Store(y + r, sum0);
        L::Store(y + r + kLanes, sum1);
    }
    for (; r < whole; r += kLanes) {
        V sum = start != nullptr ? L::Load(start + r) : L::Splat(0.0);
        for (std::size_t c = 0; c < columns; ++c) {
            sum += L::Load(a + c * stride + r) * L::Splat(v[c]);
        }
        L::Store(y + r, sum);
    }
    for (; r < stride; ++r) {
        double sum = start != nullptr ? start[r] : 0.0;
        for (std::size_t c = 0; c < columns; ++c) {
            sum += a[c * stride + r] * v[c];
        }
        y[r] = sum;
    }
}

template <std::size_t kLanes>
struct BitsOf;
template <>
struct BitsOf<2> {
    using Type = long long __attribute__((vector_size(2 * sizeof(long long))));
};
template <>
struct BitsOf<4> {
    using Type = long long __attribute__((vector_size(4 * sizeof(long long))));
};

// |v|, lane by lane: the sign bit cleared, as std::abs does.
template <std::size_t kLanes>
inline __attribute__((always_inline)) typename VectorOf<kLanes>::Type Abs(
    typename VectorOf<kLanes>::Type v) {
    using Bits = typename BitsOf<kLanes>::Type;
    Bits bits;
    std::memcpy(&bits, &v, sizeof bits);
    bits &= 0x7fffffffffffffffLL;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// Whether any unknown of the vector at i moved beyond the bound.
template <std::size_t kLanes>
inline __attribute__((always_inline)) typename BitsOf<kLanes>::Type Beyond(
    const double* x, const double* next, std::size_t i, typename VectorOf<kLanes>::Type rel,
    typename VectorOf<kLanes>::Type low) {
    using L = Lanes<kLanes>;
    using V = typename L::Vector;
    const V a = L::Load(x + i);
    const V b = L::Load(next + i);
    const V absA = Abs<kLanes>(a);
    const V absB = Abs<kLanes>(b);
    // std::max(|a|, |b|), lane by lane.
    const V larger = absA < absB ? absB : absA;
    return Abs<kLanes>(b - a) > rel * larger + low;
}

template <std::size_t kLanes>
inline __attribute__((always_inline)) bool AnyLane(typename BitsOf<kLanes>::Type bits) {
    bool any = false;
    for (std::size_t k = 0; k < kLanes; ++k) {
        any = any || bits[k] != 0;
    }
    return any;
}

// The mean of every unknown first; then the settled test, which stops at the first few vectors
// that hold an unknown beyond the bound: a step that moves mostly moves its first unknowns (the
// nodes), and the answer is the same wherever the search stops.
template <std::size_t kLanes>
inline __attribute__((always_inline)) bool StepMeanWith(const double* x, const double* next,
                                                        double* mean, std::size_t n,
                                                        double relative, double floor) {
    using L = Lanes<kLanes>;
    using V = typename L::Vector;
    using Bits = typename BitsOf<kLanes>::Type;
    const V half = L::Splat(0.5);
    std::size_t i = 0;
    for (; i + kLanes <= n; i += kLanes) {
        L::Store(mean + i, half * (L::Load(x + i) + L::Load(next + i)));
    }
    for (; i < n; ++i) {
        mean[i] = 0.5 * (x[i] + next[i]);
    }
    const V rel = L::Splat(relative);
    const V low = L::Splat(floor);
    constexpr std::size_t kBlock = 4 * kLanes;
    i = 0;
    for (; i + kBlock <= n; i += kBlock) {
        const Bits beyond = Beyond<kLanes>(x, next, i, rel, low) |
                            Beyond<kLanes>(x, next, i + kLanes, rel, low) |
                            Beyond<kLanes>(x, next, i + 2 * kLanes, rel, low) |
                            Beyond<kLanes>(x, next, i + 3 * kLanes, rel, low);
        if (AnyLane<kLanes>(beyond)) {
            return false;
        }
    }
    Bits beyond{};
    for (; i + kLanes <= n; i += kLanes) {
        beyond |= Beyond<kLanes>(x, next, i, rel, low);
    }
    bool moved = AnyLane<kLanes>(beyond);
    for (; i < n; ++i) {
        const double bound = relative * std::max(std::abs(x[i]), std::abs(next[i])) + floor;
        moved = moved || std::abs(next[i] - x[i]) > bound;
    }
    return !moved;
}

}  // namespace

bool StepMeanPlain(const double* x, const double* next, double* mean, std::size_t n,
                   double relative, double floor) {
    return StepMeanWith<2>(x, next, mean, n, relative, floor);
}

void AddColumnsPlain(const double* b, const double* const* columns, std::size_t count, double* x,
                     std::size_t n) {
    AddColumnsWith<2>(b, columns, count, x, n);
}

void AddProductPlain(const double* a, std::size_t stride, std::size_t columns, const double* v,
                     const double* start, double* y) {
    AddProductWith<2>(a, stride, columns, v, start, y);
}

bool WideAvailable() {
#if SIM_WIDE_KERNELS
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

SIM_WIDE_TARGET void AddColumnsWide(const double* b, const double* const* columns,
                                    std::size_t count, double* x, std::size_t n) {
#if SIM_WIDE_KERNELS
    AddColumnsWith<4>(b, columns, count, x, n);
#else
    AddColumnsWith<2>(b, columns, count, x, n);
#endif
}

SIM_WIDE_TARGET void AddProductWide(const double* a, std::size_t stride, std::size_t columns,
                                    const double* v, const double* start, double* y) {
#if SIM_WIDE_KERNELS
    AddProductWith<4>(a, stride, columns, v, start, y);
#else
    AddProductWith<2>(a, stride, columns, v, start, y);
#endif
}

SIM_WIDE_TARGET bool StepMeanWide(const double* x, const double* next, double* mean, std::size_t n,
                                  double relative, double floor) {
#if SIM_WIDE_KERNELS
    return StepMeanWith<4>(x, next, mean, n, relative, floor);
#else
    return StepMeanWith<2>(x, next, mean, n, relative, floor);
#endif
}

StepMeanFn StepMean() {
    static const StepMeanFn chosen = WideAvailable() ? &StepMeanWide : &StepMeanPlain;
    return chosen;
}

AddColumnsFn AddColumns() {
    static const AddColumnsFn chosen = WideAvailable() ? &AddColumnsWide : &AddColumnsPlain;
    return chosen;
}

AddProductFn AddProduct() {
    static const AddProductFn chosen = WideAvailable() ? &AddProductWide : &AddProductPlain;
    return chosen;
}

}  // namespace sim::kernels
