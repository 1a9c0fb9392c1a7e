#include "core/expression/operand_log.hpp"

#include <algorithm>

#include "core/expression/ordering.hpp"

namespace zentrope {

ExprList merged_operands(OperandLog& log, std::size_t count) {
    ExprList entries;
    {
        auto lock = log.lock();
        entries = log.first_entries(count);
    }
    auto before = [](const Expression& a, const Expression& b) { return canonical_order(a, b) < 0; };
    // Inserting each entry at its upper bound in turn is a stable sort of the
    // entries merged after the base's operands that rank equal to them.
    stable_sort_by(entries, before);
    const ExprList& base = log.base().operands();
    ExprList merged;
    merged.reserve(base.size() + entries.size());
    std::merge(base.begin(), base.end(), entries.begin(), entries.end(), std::back_inserter(merged), before);
    return merged;
}

}  // namespace zentrope
