#pragma once

#include <cstddef>

namespace sim::kernels {

// The multiply-add loops of the circuit's step. Each adds products to a vector row by row, every
// row taking its products in the same order whatever the width of the vectors that carry the
// rows: the plain kernels take two rows at a time (a vector every x86-64 and AArch64 processor
// has), the wide ones four, where the processor has them (chosen once, at run time), and all give
// the same results bit for bit. The file is compiled without contracted multiply-adds.

// x[r] += b[0] * columns[0][r] + b[1] * columns[1][r] + ..., summed left to right, for each
// r < n, over `count` columns (each at least n long).
using AddColumnsFn = void (*)(const double* b, const double* const* columns, std::size_t count,
                              double* x, std::size_t n);
// y[r] = start[r] + a(r, 0) v[0] + a(r, 1) v[1] + ..., summed left to right over `columns`
// columns, for each r < stride; `a` is column-major with columns `stride` long. `start` may be y
// itself (the products are added to y), or nullptr for a sum that starts from +0.
using AddProductFn = void (*)(const double* a, std::size_t stride, std::size_t columns,
                              const double* v, const double* start, double* y);

void AddColumnsPlain(const double* b, const double* const* columns, std::size_t count, double* x,
                     std::size_t n);
// The end of a trapezoidal step: mean[i] = 0.5 * (x[i] + next[i]) for each i < n, and true when
// no i has |next[i] - x[i]| > relative * max(|x[i]|, |next[i]|) + floor (a NaN is not beyond).
using StepMeanFn = bool (*)(const double* x, const double* next, double* mean, std::size_t n,
                            double relative, double floor);

bool StepMeanPlain(const double* x, const double* next, double* mean, std::size_t n,
                   double relative, double floor);
void AddProductPlain(const double* a, std::size_t stride, std::size_t columns, const double* v,
                     const double* start, double* y);

// The four-row kernels; call them only where WideAvailable().
bool WideAvailable();
void AddColumnsWide(const double* b, const double* const* columns, std::size_t count, double* x,
                    std::size_t n);
bool StepMeanWide(const double* x, const double* next, double* mean, std::size_t n, double relative,
                  double floor);
void AddProductWide(const double* a, std::size_t stride, std::size_t columns, const double* v,
                    const double* start, double* y);

// The widest kernels this processor runs.
AddColumnsFn AddColumns();
AddProductFn AddProduct();
StepMeanFn StepMean();

}  // namespace sim::kernels
