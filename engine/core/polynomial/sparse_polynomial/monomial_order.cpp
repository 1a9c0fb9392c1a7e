#include "core/polynomial/sparse_polynomial/monomial_order.hpp"

namespace zentrope {

std::optional<MonomialOrder> monomial_order_from_name(std::string_view name) {
    if (name == "lex") return MonomialOrder::Lex;
    if (name == "grlex") return MonomialOrder::Grlex;
    if (name == "grevlex") return MonomialOrder::Grevlex;
    return std::nullopt;
}

std::string_view monomial_order_name(MonomialOrder order) {
    switch (order) {
        case MonomialOrder::Lex:
            return "lex";
        case MonomialOrder::Grlex:
            return "grlex";
        case MonomialOrder::Grevlex:
            break;
    }
    return "grevlex";
}

}  // namespace zentrope
