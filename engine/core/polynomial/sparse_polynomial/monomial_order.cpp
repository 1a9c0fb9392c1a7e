/*
 * Maps the three exact order names to their MonomialOrder; any other string, including different
 * case, gives nullopt.
 */
#include "core/polynomial/sparse_polynomial/monomial_order.hpp"

namespace zentrope {

std::optional<MonomialOrder> monomial_order_from_name(std::string_view name) {
    if (name == "lex") return MonomialOrder::Lex;
    if (name == "grlex") return MonomialOrder::Grlex;
    if (name == "grevlex") return MonomialOrder::Grevlex;
    return std::nullopt;
}

}  // namespace zentrope
