// Products of a tall matrix with a few vectors, against the BLAS, on shapes that leave every kind
// of remainder (rows past groups of eight and four, columns past groups of six and two) and on
// views into larger arrays.
#include "engine/narrow_products.h"

#include <cblas.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/engine/random_values.h"

namespace rumo {
namespace {

struct NarrowCase {
    const char* name;
    int m, k, w, pad;  // pad: extra rows of every array (leading dimensions beyond the rows)
};

void PrintTo(const NarrowCase& row, std::ostream* os) {
    *os << row.name;
}

class NarrowProducts : public ::testing::TestWithParam<NarrowCase> {};

// Entries beyond the rows of a view must stay as they were.
void expect_close(const std::vector<double>& got, const std::vector<double>& want, int rows,
                  int ld) {
    for (size_t i = 0; i < got.size(); ++i) {
        if (static_cast<int>(i % static_cast<size_t>(ld)) >= rows) {
            ASSERT_EQ(got[i], want[i]) << "written beyond the rows at " << i;
            continue;
        }
        ASSERT_NEAR(got[i], want[i], 1e-12 * (1 + std::fabs(want[i]))) << i;
    }
}

TEST_P(NarrowProducts, MinusProductMatchesBlas) {
    const NarrowCase& c = GetParam();
    const int lda = c.m + c.pad, ldb = c.k + c.pad, ldc = c.m + c.pad;
    const std::vector<double> a = test::random_values(static_cast<size_t>(lda) * c.k + 1, 1);
    const std::vector<double> b = test::random_values(static_cast<size_t>(ldb) * c.w + 1, 2);
    std::vector<double> got = test::random_values(static_cast<size_t>(ldc) * c.w, 3);
    std::vector<double> want = got;
    if (c.m > 0 && c.k > 0)
        cblas_dgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, c.m, c.w, c.k, -1.0, a.data(), lda,
                    b.data(), ldb, 1.0, want.data(), ldc);
    narrow_minus_product(c.m, c.w, c.k, a.data(), lda, b.data(), ldb, got.data(), ldc);
    expect_close(got, want, c.m, ldc);
}

TEST_P(NarrowProducts, InnerProductMatchesBlas) {
    const NarrowCase& c = GetParam();
    const int lda = c.m + c.pad, ldb = c.m + c.pad, ldc = c.k + c.pad;
    const std::vector<double> a = test::random_values(static_cast<size_t>(lda) * c.k + 1, 4);
    const std::vector<double> b = test::random_values(static_cast<size_t>(ldb) * c.w + 1, 5);
    for (const bool subtract : {false, true}) {
        std::vector<double> got = test::random_values(static_cast<size_t>(ldc) * c.w, 6);
        std::vector<double> want = got;
        cblas_dgemm(CblasColMajor, CblasTrans, CblasNoTrans, c.k, c.w, c.m, subtract ? -1.0 : 1.0,
                    a.data(), lda, b.data(), ldb, subtract ? 1.0 : 0.0, want.data(), ldc);
        narrow_inner_product(c.k, c.w, c.m, a.data(), lda, b.data(), ldb, got.data(), ldc,
                             subtract);
        SCOPED_TRACE(subtract ? "subtract" : "assign");
        expect_close(got, want, c.k, ldc);
    }
}

std::string narrow_case_name(const ::testing::TestParamInfo<NarrowCase>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, NarrowProducts,
    ::testing::Values(NarrowCase{"width_12_whole_tiles", 64, 36, 12, 0},
                      NarrowCase{"width_12_odd_rows", 333, 37, 12, 5},
                      NarrowCase{"width_24", 256, 256, 24, 3},
                      NarrowCase{"width_1", 19, 7, 1, 0},
                      NarrowCase{"width_2", 40, 6, 2, 1},
                      NarrowCase{"width_5", 13, 3, 5, 2},
                      NarrowCase{"width_7", 11, 5, 7, 0},
                      NarrowCase{"width_17", 9, 9, 17, 4},
                      NarrowCase{"rows_below_four", 3, 4, 6, 2},
                      NarrowCase{"one_column_of_a", 50, 1, 12, 0},
                      NarrowCase{"no_rows", 0, 6, 12, 1}),
    narrow_case_name);

}  // namespace
}  // namespace rumo
