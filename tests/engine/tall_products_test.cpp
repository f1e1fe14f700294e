// Products of tall blocks of vectors shared among threads, against plain loops.
#include "engine/tall_products.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/engine/random_values.h"

namespace rumo {
namespace {

// One shape shared by the parameterized tests: A is n by k, the other tall block is n by m, and
// the small matrix is k by m. Storage is row by row, so the entry at row i, column l of A sits at
// i * lda + l. With k = 9 and pad = 3, lda is 12 and the last three entries of each row lie
// outside the product.
struct TallCase {
    const char* name;
    int n, k, m, pad, threads;  // pad: extra columns of A's rows (a view into a wider block)
};

// googletest finds this overload by argument-dependent lookup, so a failing case prints its name
// rather than the raw bytes of the struct.
void PrintTo(const TallCase& row, std::ostream* os) {
    *os << row.name;
}

class TallProducts : public ::testing::TestWithParam<TallCase> {};

TEST_P(TallProducts, TallTimesSmallMatchesLoops) {
    const TallCase& c = GetParam();
    const int lda = c.k + c.pad, ldc = c.m + c.pad;
    const std::vector<double> a = test::random_values(static_cast<size_t>(c.n) * lda, 1);
    const std::vector<double> b = test::random_values(static_cast<size_t>(c.k) * c.m, 2);
    std::vector<double> cm = test::random_values(static_cast<size_t>(c.n) * ldc, 3);
    // Copied before the call because the old contents enter the result through the factor 2.0. The
    // copy also holds the padding columns, which the loops below leave alone.
    std::vector<double> expected = cm;
    for (int i = 0; i < c.n; ++i)
        for (int j = 0; j < c.m; ++j) {
            double sum = 0;
            for (int l = 0; l < c.k; ++l)
                sum += a[static_cast<size_t>(i) * lda + l] * b[static_cast<size_t>(l) * c.m + j];
            double& e = expected[static_cast<size_t>(i) * ldc + j];
            e = -0.5 * sum + 2.0 * e;
        }
    // The sizes go in as n, m, k here, while tall_inner and tall_update_inner take n, k, m.
    tall_times_small(c.n, c.m, c.k, -0.5, a.data(), lda, b.data(), c.m, 2.0, cm.data(), ldc,
                     c.threads);
    // Runs over the whole buffer, padding included, so a write past column m in a row shows up as
    // a mismatch.
    for (size_t i = 0; i < cm.size(); ++i)
        ASSERT_NEAR(cm[i], expected[i], 1e-12 * (1 + std::fabs(expected[i]))) << i;
}

TEST_P(TallProducts, TallInnerMatchesLoops) {
    const TallCase& c = GetParam();
    const int lda = c.k + c.pad;
    const std::vector<double> a = test::random_values(static_cast<size_t>(c.n) * lda, 4);
    const std::vector<double> b = test::random_values(static_cast<size_t>(c.n) * c.m, 5);
    // One spare column per row, filled with 99.0, serves as a sentinel. The same fill in the
    // result columns shows that old contents must be overwritten, not added to: with n = 0 the
    // expected entries are 0, not 99.
    const int ldc = c.m + 1;
    std::vector<double> cm(static_cast<size_t>(c.k) * ldc, 99.0);
    tall_inner(c.n, c.k, c.m, a.data(), lda, b.data(), c.m, cm.data(), ldc, c.threads);
    for (int i = 0; i < c.k; ++i) {
        for (int j = 0; j < c.m; ++j) {
            double sum = 0, size = 0;
            for (int r = 0; r < c.n; ++r) {
                const double x =
                    a[static_cast<size_t>(r) * lda + i] * b[static_cast<size_t>(r) * c.m + j];
                sum += x;
                // The sum of magnitudes scales the tolerance. Terms of opposite sign can cancel to
                // a sum near zero while rounding error still follows the size of the terms, so a
                // bound relative to the sum would be too tight.
                size += std::fabs(x);
            }
            ASSERT_NEAR(cm[static_cast<size_t>(i) * ldc + j], sum, 1e-13 * (1 + size))
                << i << ", " << j;
        }
        // Compared exactly, since this cell should never be written. With m = 0 the inner loop
        // does nothing and this is the only check on each row.
        EXPECT_EQ(cm[static_cast<size_t>(i) * ldc + c.m], 99.0) << "beyond the columns, row " << i;
    }
}

// The update and the weighted product in one sweep: X -= A C0, then C1 = A^T diag(w) X of the
// updated X, against plain loops.
TEST_P(TallProducts, UpdateThenInnerMatchesLoops) {
    const TallCase& c = GetParam();
    const int lda = c.k + c.pad, ldx = c.m + c.pad;
    const std::vector<double> a = test::random_values(static_cast<size_t>(c.n) * lda, 8);
    const std::vector<double> c0 = test::random_values(static_cast<size_t>(c.k) * c.m, 9);
    std::vector<double> w = test::random_values(static_cast<size_t>(c.n), 10);
    // Makes the weights nonnegative.
    for (double& x : w) x = std::fabs(x);
    std::vector<double> x = test::random_values(static_cast<size_t>(c.n) * ldx, 11);
    // The reference result is built in its own copy, because the call changes x in place.
    std::vector<double> updated = x;
    for (int i = 0; i < c.n; ++i)
        for (int j = 0; j < c.m; ++j) {
            double sum = 0;
            for (int l = 0; l < c.k; ++l)
                sum += a[static_cast<size_t>(i) * lda + l] * c0[static_cast<size_t>(l) * c.m + j];
            updated[static_cast<size_t>(i) * ldx + j] -= sum;
        }
    std::vector<double> c1(static_cast<size_t>(c.k) * c.m, 99.0);
    tall_update_inner(c.n, c.k, c.m, a.data(), lda, c0.data(), x.data(), ldx, w.data(), c1.data(),
                      c.threads);
    // X is checked first, padding included. ASSERT_NEAR leaves the test on failure, so C1 is
    // compared only once the update has matched.
    for (size_t i = 0; i < x.size(); ++i)
        ASSERT_NEAR(x[i], updated[i], 1e-12 * (1 + std::fabs(updated[i]))) << "X at " << i;
    for (int i = 0; i < c.k; ++i)
        for (int j = 0; j < c.m; ++j) {
            double sum = 0, size = 0;
            for (int r = 0; r < c.n; ++r) {
                // Uses the updated X from the plain loops, so a product formed from the old X
                // would not match.
                const double v = a[static_cast<size_t>(r) * lda + i] * w[static_cast<size_t>(r)] *
                                 updated[static_cast<size_t>(r) * ldx + j];
                sum += v;
                size += std::fabs(v);
            }
            ASSERT_NEAR(c1[static_cast<size_t>(i) * c.m + j], sum, 1e-12 * (1 + size))
                << i << ", " << j;
        }
}

// The same threads give the same bits every run.
TEST(TallProducts, SameThreadsSameBits) {
    // Floating-point addition is not associative, so partial sums joined in a varying order could
    // differ in their last bits. Both runs therefore use the same inputs and four threads, and the
    // results are compared without a tolerance.
    const int n = 50000, k = 7, m = 5;
    const std::vector<double> a = test::random_values(static_cast<size_t>(n) * k, 6);
    const std::vector<double> b = test::random_values(static_cast<size_t>(n) * m, 7);
    std::vector<double> first(static_cast<size_t>(k) * m), again(first.size());
    tall_inner(n, k, m, a.data(), k, b.data(), m, first.data(), m, 4);
    tall_inner(n, k, m, a.data(), k, b.data(), m, again.data(), m, 4);
    EXPECT_EQ(first, again);
}

// The shapes cover row counts that do not divide evenly (30001 over 3 threads leaves one over), a
// single thread, and empty sizes. The last argument turns each name into the test's suffix, so
// names must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Shapes, TallProducts,
                         ::testing::Values(TallCase{"few_rows_one_share", 300, 6, 4, 0, 4},
                                           TallCase{"four_shares", 40000, 9, 5, 3, 4},
                                           TallCase{"uneven_rows", 30001, 4, 3, 0, 3},
                                           TallCase{"one_thread", 20000, 5, 2, 1, 1},
                                           TallCase{"more_threads_than_shares", 17000, 3, 6, 2, 8},
                                           TallCase{"no_columns", 20000, 4, 0, 0, 4},
                                           TallCase{"no_rows", 0, 4, 3, 0, 4}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace rumo
