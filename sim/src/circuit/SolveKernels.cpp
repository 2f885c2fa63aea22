#include "sim/src/circuit/SolveKernels.h"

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

// Up to four columns in one pass over the rows, so that x is read and written once for them.
template <std::size_t kLanes>
inline __attribute__((always_inline)) void AddColumnGroup(const double* b,
                                                          const double* const* column,
                                                          std::size_t count, double* x,
                                                          std::size_t n) {
    using L = Lanes<kLanes>;
    using V = typename L::Vector;
    const std::size_t whole = n - n % kLanes;
    switch (count) {
        case 4: {
            const V b0 = L::Splat(b[0]), b1 = L::Splat(b[1]), b2 = L::Splat(b[2]),
                    b3 = L::Splat(b[3]);
            for (std::size_t r = 0; r < whole; r += kLanes) {
                V v = L::Load(x + r);
                v += b0 * L::Load(column[0] + r);
                v += b1 * L::Load(column[1] + r);
                v += b2 * L::Load(column[2] + r);
                v += b3 * L::Load(column[3] + r);
                L::Store(x + r, v);
            }
            break;
        }
        case 3: {
            const V b0 = L::Splat(b[0]), b1 = L::Splat(b[1]), b2 = L::Splat(b[2]);
            for (std::size_t r = 0; r < whole; r += kLanes) {
                V v = L::Load(x + r);
                v += b0 * L::Load(column[0] + r);
                v += b1 * L::Load(column[1] + r);
                v += b2 * L::Load(column[2] + r);
                L::Store(x + r, v);
            }
            break;
        }
        case 2: {
            const V b0 = L::Splat(b[0]), b1 = L::Splat(b[1]);
            for (std::size_t r = 0; r < whole; r += kLanes) {
                V v = L::Load(x + r);
                v += b0 * L::Load(column[0] + r);
                v += b1 * L::Load(column[1] + r);
                L::Store(x + r, v);
            }
            break;
        }
        default: {
            const V b0 = L::Splat(b[0]);
            for (std::size_t r = 0; r < whole; r += kLanes) {
                L::Store(x + r, L::Load(x + r) + b0 * L::Load(column[0] + r));
            }
            break;
        }
    }
    for (std::size_t r = whole; r < n; ++r) {
        AddColumnsRow(b, column, count, x, r);
    }
}

template <std::size_t kLanes>
inline __attribute__((always_inline)) void AddColumnsWith(const double* b,
                                                          const double* const* columns,
                                                          std::size_t count, double* x,
                                                          std::size_t n) {
    constexpr std::size_t kGroup = 4;
    for (std::size_t k = 0; k < count; k += kGroup) {
        const std::size_t group = count - k < kGroup ? count - k : kGroup;
        AddColumnGroup<kLanes>(b + k, columns + k, group, x, n);
    }
}

template <std::size_t kLanes>
inline __attribute__((always_inline)) void AddProductWith(const double* a, std::size_t stride,
                                                          std::size_t columns, const double* v,
                                                          double* y) {
    using L = Lanes<kLanes>;
    using V = typename L::Vector;
    const std::size_t whole = stride - stride % kLanes;
    for (std::size_t r = 0; r < whole; r += kLanes) {
        V sum = L::Load(y + r);
        for (std::size_t c = 0; c < columns; ++c) {
            sum += L::Load(a + c * stride + r) * L::Splat(v[c]);
        }
        L::Store(y + r, sum);
    }
    for (std::size_t r = whole; r < stride; ++r) {
        double sum = y[r];
        for (std::size_t c = 0; c < columns; ++c) {
            sum += a[c * stride + r] * v[c];
        }
        y[r] = sum;
    }
}

}  // namespace

void AddColumnsPlain(const double* b, const double* const* columns, std::size_t count, double* x,
                     std::size_t n) {
    AddColumnsWith<2>(b, columns, count, x, n);
}

void AddProductPlain(const double* a, std::size_t stride, std::size_t columns, const double* v,
                     double* y) {
    AddProductWith<2>(a, stride, columns, v, y);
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
                                    const double* v, double* y) {
#if SIM_WIDE_KERNELS
    AddProductWith<4>(a, stride, columns, v, y);
#else
    AddProductWith<2>(a, stride, columns, v, y);
#endif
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
