#pragma once
// Coefficient-list helpers shared by the finite-field operations.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/polynomial/finite_field/finite_field_poly.hpp"

namespace zentrope::finite_field {

// Drops trailing zero coefficients.
inline void trim(std::vector<std::uint64_t>& values) {
    while (!values.empty() && values.back() == 0) values.pop_back();
}

// Another operand's coefficients as residues modulo p.  Coefficients stored
// under a modulus no larger than p are residues already and are read in
// place; otherwise a reduced copy is made (the exact results are the same,
// since every operation reduces modulo p in the end).
class Residues {
public:
    Residues(const FiniteFieldPoly& poly, std::uint64_t p);
    Residues(const Residues&) = delete;
    Residues& operator=(const Residues&) = delete;

    std::span<const std::uint64_t> view() const { return view_; }
    std::size_t size() const { return view_.size(); }
    std::uint64_t operator[](std::size_t i) const { return view_[i]; }

private:
    std::vector<std::uint64_t> reduced_;
    std::span<const std::uint64_t> view_;
};

// The schoolbook product of two non-empty residue lists modulo p, trailing
// zeros dropped.  Every coefficient is the exact sum of its products reduced
// once, with extra reductions only where a 128-bit accumulator could overflow.
std::vector<std::uint64_t> schoolbook_product(std::span<const std::uint64_t> a, std::span<const std::uint64_t> b,
                                              std::uint64_t p);

}  // namespace zentrope::finite_field
