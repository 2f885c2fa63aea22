#pragma once

#include <cstddef>
#include <cstdint>

namespace sim::noise {

// The converters' Gaussian noise from its uniform draws, sqrt(-2 log u1) cos(2 pi u2) for four
// streams at a time, without the library's logarithm and cosine: a polynomial each after an
// exact reduction of the argument, each result within an ulp of the library's (and equal to it
// in nearly every case). The cosine is that of the rounded product 2 pi u2 in double, as the
// library is given it, not of 2 pi u2 itself: near the cosine's zeros the two differ by far
// more than an ulp of the result.
//
// The plain kernels take two lanes at a time (a vector every x86-64 and AArch64 processor has),
// the wide ones four and the widest eight where the processor has them (chosen once, at run
// time); every width gives the same results bit for bit, the file being compiled without
// contracted multiply-adds.

// Each takes and gives four values.
using GaussiansFn = void (*)(const double* u1, const double* u2, double* out);

// out[i] = log(u[i]) for u[i] in (0, 1].
void LogPlain(const double* u, double* out);
// out[i] = cos(2 pi u[i]) for u[i] in [0, 1], the cosine of the rounded product.
void CosTwoPiPlain(const double* u, double* out);
// out[i] = sqrt(-2 log(u1[i])) cos(2 pi u2[i]), from the two above.
void GaussiansPlain(const double* u1, const double* u2, double* out);

// The four-lane kernels; call them only where WideAvailable().
bool WideAvailable();
void LogWide(const double* u, double* out);
void CosTwoPiWide(const double* u, double* out);
void GaussiansWide(const double* u1, const double* u2, double* out);

// Rows of four streams' Gaussians from the counter generator's keys, out[4 r + c] for stream c
// and index first + r (r < rows): the generator's mixing and uniforms of each index worked out
// in the lanes too, and the rows one after another in the same call, so that their work overlaps.
using GaussianRowsFn = void (*)(const uint64_t* keys, uint64_t first, std::size_t rows,
                                double* out);
void GaussianRowsPlain(const uint64_t* keys, uint64_t first, std::size_t rows, double* out);
void GaussianRowsWide(const uint64_t* keys, uint64_t first, std::size_t rows, double* out);

// The eight-lane kernel, two rows to a vector; call it only where WidestAvailable().
bool WidestAvailable();
void GaussianRowsWidest(const uint64_t* keys, uint64_t first, std::size_t rows, double* out);

// The widest kernels this processor runs.
GaussiansFn Gaussians();
GaussianRowsFn GaussianRows();

}  // namespace sim::noise
