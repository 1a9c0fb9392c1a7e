#include "calculus/integrals/search_strategies.hpp"

// Not built yet: each strategy declines, and the chain goes on to the next.

namespace zentrope {

std::optional<Expression> integrate_rational_function(const Expression&, const Symbol&) { return std::nullopt; }

std::optional<Expression> integrate_by_parts(const Expression&, const Expression&, const Symbol&, std::uint64_t) {
    return std::nullopt;
}

std::optional<Expression> integrate_by_substitution(const Expression&, const Symbol&, std::uint64_t) {
    return std::nullopt;
}

std::optional<Expression> try_risch_integration(const StrategyContext&, const Expression&, const Symbol&) {
    return std::nullopt;
}

}  // namespace zentrope
