#pragma once
// The results of the matrix decompositions.  Each owns its matrices.

#include <optional>

#include "core/expression/expression.hpp"
#include "matrices/unified/matrix.hpp"

namespace zentrope {

// P·A = L·U: L unit lower triangular, U upper triangular, P a permutation
// of Integer 0 and 1 (absent means no permutation).
struct LUDecomposition {
    Matrix l;
    Matrix u;
    std::optional<Matrix> p;
};

// A = Q·R: Q with orthonormal columns, R upper triangular.
struct QRDecomposition {
    Matrix q;
    Matrix r;
};

// A = U·Σ·Vᵀ.
struct SVDDecomposition {
    Matrix u;
    Matrix sigma;
    Matrix v;
};

}  // namespace zentrope
