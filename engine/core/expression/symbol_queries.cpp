#include "core/expression/symbol_queries.hpp"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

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

// Walks a tree with each subtree weighted by how often it is read: the
// entries of a scalar or symmetric matrix stand at several positions.  A
// symbol counts when `counts(symbol)` holds.
template <typename Counts>
class OccurrenceCounter {
public:
    OccurrenceCounter(Counts counts, bool stop_at_first) : counts_(std::move(counts)), stop_at_first_(stop_at_first) {}

    std::size_t run(const Expression& root) {
        push(root, 1);
        while (!pending_.empty() && !(stop_at_first_ && count_ > 0)) {
            poll_stop_request();
            auto [e, weight] = pending_.back();
            pending_.pop_back();
            // A search for the first occurrence enters a shared subtree once.
            if (stop_at_first_ && !is_leaf(*e) && !seen_.first_visit(*e)) continue;
            visit(*e, weight);
        }
        return count_;
    }

private:
    void push(const Expression& e, std::uint64_t weight) {
        if (weight > 0) pending_.emplace_back(&e, weight);
    }
    void push_all(const ExprList& list, std::uint64_t weight) {
        for (const Expression& e : list) push(e, weight);
    }

    void visit(const Expression& e, std::uint64_t weight) {
        switch (e.kind()) {
            case ExprKind::Symbol:
                if (counts_(e.as_symbol())) count_ += weight;
                return;
            case ExprKind::Matrix: return push_matrix(e.as_matrix(), weight);
            case ExprKind::Calculus: {
                std::visit([&](const auto& c) { if (counts_(c.variable)) count_ += weight; }, e.as_calculus().value);
                break;
            }
            default: break;
        }
        for_each_child(e, [&](const Expression& child) { push(child, weight); });
    }

    // Every position (i, j) of the shape reads one stored entry (or a fixed
    // 0 or 1, which holds no symbol); each entry is weighted by how many
    // positions read it, so huge identity or scalar matrices cost nothing.
    void push_matrix(const Matrix& m, std::uint64_t weight) {
        switch (m.kind()) {
            case Matrix::Kind::Dense: {
                const auto& rows = m.get<MatrixData>().rows;
                const std::size_t cols = rows.empty() ? 0 : rows.front().size();
                for (const ExprList& row : rows)
                    for (std::size_t j = 0; j < row.size() && j < cols; ++j) push(row[j], weight);
                return;
            }
            case Matrix::Kind::Diagonal: return push_all(m.get<DiagonalMatrixData>().diagonal_elements, weight);
            case Matrix::Kind::Scalar: {
                const auto& s = m.get<ScalarMatrixData>();
                return push(s.scalar_value, weight * s.size);
            }
            case Matrix::Kind::UpperTriangular: {
                const auto& t = m.get<UpperTriangularMatrixData>();
                return push_packed_triangle(t.elements, t.size, weight, weight);
            }
            case Matrix::Kind::LowerTriangular: {
                const auto& t = m.get<LowerTriangularMatrixData>();
                return push_packed_triangle(t.elements, t.size, weight, weight);
            }
            case Matrix::Kind::Symmetric: {
                // An entry off the diagonal stands at (i, j) and at (j, i).
                const auto& s = m.get<SymmetricMatrixData>();
                return push_packed_triangle(s.elements, s.size, weight, 2 * weight);
            }
            case Matrix::Kind::Identity:
            case Matrix::Kind::Zero:
            case Matrix::Kind::Permutation:
                return;
        }
    }

    // The n(n+1)/2 entries of a triangle of size n, packed row by row from
    // the diagonal (so the first entry of each row is a diagonal one); what
    // lies beyond them is never read.  Only a symmetric matrix weighs its
    // diagonal differently, and it packs its upper triangle this way.
    void push_packed_triangle(const ExprList& elements, std::uint64_t n, std::uint64_t diagonal_weight,
                              std::uint64_t off_diagonal_weight) {
        std::size_t k = 0;
        for (std::uint64_t row = 0; row < n && k < elements.size(); ++row)
            for (std::uint64_t t = 0; t < n - row && k < elements.size(); ++t, ++k)
                push(elements[k], t == 0 ? diagonal_weight : off_diagonal_weight);
    }

    static bool is_leaf(const Expression& e) {
        return e.kind() == ExprKind::Symbol || e.kind() == ExprKind::Number || e.kind() == ExprKind::Constant;
    }

    Counts counts_;
    bool stop_at_first_;
    SeenNodes seen_;
    std::size_t count_ = 0;
    std::vector<std::pair<const Expression*, std::uint64_t>> pending_;
};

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
    return OccurrenceCounter([&](const Symbol& s) { return s == symbol; }, false).run(e);
}

bool contains_symbol(const Expression& e, const Symbol& symbol) {
    return OccurrenceCounter([&](const Symbol& s) { return s == symbol; }, true).run(e) > 0;
}

bool mentions_any_name(const Expression& e, std::span<const std::string> names) {
    auto named = [&](const Symbol& s) { return std::find(names.begin(), names.end(), s.text()) != names.end(); };
    return OccurrenceCounter(named, true).run(e) > 0;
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
