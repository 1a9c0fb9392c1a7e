#include "core/expression/symbol_queries.hpp"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <variant>
#include <vector>

#include "core/expression/tree_size.hpp"
#include "matrices/unified/matrix.hpp"

namespace zentrope {
namespace {

// ---- Collecting: sums, products, powers and calls only ----

template <typename Add>
void collect(const Expression& root, Add add) {
    any_reachable_node(root, [&](const Expression& e) {
        if (e.is_symbol()) add(e.as_symbol());
        return false;
    });
}

bool is_arithmetic_kind(ExprKind kind) {
    switch (kind) {
        case ExprKind::Number:
        case ExprKind::Symbol:
        case ExprKind::Constant:
        case ExprKind::Add:
        case ExprKind::Mul:
        case ExprKind::Pow:
        case ExprKind::Function: return true;
        default: return false;
    }
}

// ---- Counting: every variant ----

// Every position (i, j) of a matrix's shape reads one stored entry (or a
// fixed 0 or 1, which holds no symbol): `add(entry, times)` for each entry
// read, with how many positions read it, so huge identity or scalar
// matrices cost nothing.
template <typename Add>
void each_read_entry(const Matrix& m, Add&& add) {
    // The n(n+1)/2 entries of a triangle of size n, packed row by row from
    // the diagonal (so the first entry of each row is a diagonal one); what
    // lies beyond them is never read.  Only a symmetric matrix reads its
    // diagonal differently, and it packs its upper triangle this way.
    auto packed_triangle = [&](const ExprList& elements, std::uint64_t n, std::uint64_t off_diagonal_times) {
        std::size_t k = 0;
        for (std::uint64_t row = 0; row < n && k < elements.size(); ++row)
            for (std::uint64_t t = 0; t < n - row && k < elements.size(); ++t, ++k)
                add(elements[k], t == 0 ? 1 : off_diagonal_times);
    };
    switch (m.kind()) {
        case Matrix::Kind::Dense: {
            const auto& rows = m.get<MatrixData>().rows;
            const std::size_t cols = rows.empty() ? 0 : rows.front().size();
            for (const ExprList& row : rows)
                for (std::size_t j = 0; j < row.size() && j < cols; ++j) add(row[j], 1);
            return;
        }
        case Matrix::Kind::Diagonal:
            for (const Expression& e : m.get<DiagonalMatrixData>().diagonal_elements) add(e, 1);
            return;
        case Matrix::Kind::Scalar: {
            const auto& s = m.get<ScalarMatrixData>();
            return add(s.scalar_value, s.size);
        }
        case Matrix::Kind::UpperTriangular: {
            const auto& t = m.get<UpperTriangularMatrixData>();
            return packed_triangle(t.elements, t.size, 1);
        }
        case Matrix::Kind::LowerTriangular: {
            const auto& t = m.get<LowerTriangularMatrixData>();
            return packed_triangle(t.elements, t.size, 1);
        }
        case Matrix::Kind::Symmetric: {
            // An entry off the diagonal stands at (i, j) and at (j, i).
            const auto& s = m.get<SymmetricMatrixData>();
            return packed_triangle(s.elements, s.size, 2);
        }
        case Matrix::Kind::Identity:
        case Matrix::Kind::Zero:
        case Matrix::Kind::Permutation:
            return;
    }
}

// How often a symbol for which `counts(symbol)` holds occurs in the tree,
// a subtree held in several places counted in each (through a memo of the
// counts of shared nodes, so in time linear in the graph).
template <typename Counts>
std::uint64_t count_occurrences(const Expression& root, Counts&& counts) {
    auto own = [&](const Expression& e) -> std::uint64_t {
        if (e.is_symbol()) return counts(e.as_symbol()) ? 1 : 0;
        if (e.is(ExprKind::Calculus))
            return std::visit([&](const auto& c) { return counts(c.variable) ? 1 : 0; }, e.as_calculus().value);
        return 0;
    };
    auto each_child = [](const Expression& e, auto&& add) {
        if (e.is(ExprKind::Matrix)) return each_read_entry(e.as_matrix(), add);
        for_each_child(e, [&](const Expression& child) { add(child, 1); });
    };
    return tree_total(root, own, each_child);
}

// Whether a symbol for which `counts(symbol)` holds occurs anywhere the
// count looks (a shared subtree is searched once).
template <typename Counts>
bool occurs(const Expression& root, Counts&& counts) {
    std::vector<const Expression*> pending{&root};
    SeenNodes seen;
    while (!pending.empty()) {
        poll_stop_request();
        const Expression& e = *pending.back();
        pending.pop_back();
        switch (e.kind()) {
            case ExprKind::Number:
            case ExprKind::Constant: continue;
            case ExprKind::Symbol:
                if (counts(e.as_symbol())) return true;
                continue;
            default: break;
        }
        if (!seen.first_visit(e)) continue;
        if (e.is(ExprKind::Matrix)) {
            each_read_entry(e.as_matrix(), [&](const Expression& entry, std::uint64_t times) {
                if (times > 0) pending.push_back(&entry);
            });
            continue;
        }
        if (e.is(ExprKind::Calculus) &&
            std::visit([&](const auto& c) { return counts(c.variable); }, e.as_calculus().value))
            return true;
        for_each_child(e, [&](const Expression& child) { pending.push_back(&child); });
    }
    return false;
}

}  // namespace

void collect_symbols(const Expression& e, SymbolSet& out) {
    collect(e, [&](const Symbol& s) { out.insert(s); });
}

std::vector<Symbol> sorted_symbols(const SymbolSet& symbols) {
    std::vector<Symbol> sorted(symbols.begin(), symbols.end());
    std::sort(sorted.begin(), sorted.end(), [](const Symbol& s, const Symbol& t) {
        return std::pair(s.text(), s.symbol_type) < std::pair(t.text(), t.symbol_type);
    });
    return sorted;
}

std::vector<Symbol> sorted_symbols_of(const Expression& a, const Expression& b) {
    SymbolSet found;
    collect_symbols(a, found);
    collect_symbols(b, found);
    return sorted_symbols(found);
}

void collect_symbol_names(const Expression& e, SymbolNameSet& out) {
    collect(e, [&](const Symbol& s) {
        if (!out.contains(s.text())) out.emplace(s.text());
    });
}

std::size_t count_symbol_occurrences(const Expression& e, const Symbol& symbol) {
    const std::uint64_t count = count_occurrences(e, [&](const Symbol& s) { return s == symbol; });
    return static_cast<std::size_t>(std::min<std::uint64_t>(count, SIZE_MAX));  // saturates
}

bool contains_symbol(const Expression& e, const Symbol& symbol) {
    return occurs(e, [&](const Symbol& s) { return s == symbol; });
}

bool mentions_any_name(const Expression& e, std::span<const std::string> names) {
    return occurs(e, [&](const Symbol& s) { return std::find(names.begin(), names.end(), s.text()) != names.end(); });
}

bool occurs_in_arithmetic(const Expression& e, const Symbol& symbol, CallArguments calls) {
    return any_reachable_node(e, [&](const Expression& node) { return is_symbol(node, symbol); }, calls);
}

bool is_arithmetic_free_of(const Expression& e, const Symbol& symbol) {
    return !any_reachable_node(e, [&](const Expression& node) {
        return is_symbol(node, symbol) || !is_arithmetic_kind(node.kind());
    });
}

}  // namespace zentrope
