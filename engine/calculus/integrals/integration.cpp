#include "calculus/integrals/integration.hpp"

#include <unordered_map>
#include <utility>

#include "calculus/integrals/integral_table.hpp"
#include "calculus/integrals/integrand_queries.hpp"
#include "calculus/integrals/registry_integrals.hpp"
#include "calculus/integrals/rewritten_integrands.hpp"
#include "calculus/integrals/search_strategies.hpp"
#include "calculus/integrals/trigonometric.hpp"
#include "core/expression/notation.hpp"
#include "core/guard/depth_guard.hpp"
#include "evaluation/complex_parts.hpp"
#include "functions/registry/function_registry.hpp"

namespace zentrope {
namespace {

using namespace notation;

// ---- The state of one top-level call ----

struct MemoKey {
    Expression integrand;
    Symbol variable;
    std::uint64_t depth;
};

struct MemoKeyHash {
    std::size_t operator()(const MemoKey& key) const {
        std::size_t h = key.integrand.structure_hash();
        h ^= SymbolHash{}(key.variable) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
        return h ^ (key.depth * 0x9e3779b97f4a7c15ULL);
    }
};

// Keys match when their structural texts do, which is stricter than ==:
// Integer 1 and Float 1.0 are different integrands.
struct MemoKeyEqual {
    bool operator()(const MemoKey& a, const MemoKey& b) const {
        return a.depth == b.depth && a.variable == b.variable && same_structural_text(a.integrand, b.integrand);
    }
};

using IntegrationMemo = std::unordered_map<MemoKey, Expression, MemoKeyHash, MemoKeyEqual>;

// A top-level call runs the chain on the integrands as written; only when
// that leaves an integral unevaluated does it run again reading integrands
// in other forms (square roots as powers, polynomial factors multiplied
// out).  So what the chain answers as written comes out as it always did,
// also where it is part of a larger integral.
struct TopLevelCall {
    IntegrationMemo memo;
    bool reads_other_forms = false;
};

// The state of the outermost `integrate` running on this thread.
thread_local TopLevelCall* active_call = nullptr;

// Shares the running top-level call's state, or starts one (and drops it at
// the end of the call, also when the call unwinds).
class CallScope {
public:
    CallScope() {
        if (!active_call) {
            owned_.emplace();
            active_call = &*owned_;
        }
    }
    ~CallScope() {
        if (owned_) active_call = nullptr;
    }
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;

    bool is_top_level() const { return owned_.has_value(); }
    IntegrationMemo& memo() const { return active_call->memo; }

    // From here on integrands are also read in other forms.  Finished
    // results stay remembered; what gave up is worked out again.
    void read_other_forms() const {
        active_call->reads_other_forms = true;
        std::erase_if(active_call->memo, [](const auto& entry) { return contains_unevaluated_integral(entry.second); });
    }

private:
    std::optional<TopLevelCall> owned_;
};

bool reads_other_forms() { return active_call && active_call->reads_other_forms; }

// ---- The chain ----

// A product of two factors with the variable, in either order; constant
// factors (3 in 3·x·e^x) are set aside and multiplied back.
std::optional<Expression> integrate_by_parts_either_way(const Expression& f, const Symbol& x, std::uint64_t depth) {
    if (!f.is_mul()) return std::nullopt;
    ExprList constants;
    std::vector<const Expression*> dependent;
    for (const Expression& factor : f.operands()) {
        if (is_free_of_variable(factor, x))
            constants.push_back(factor);
        else
            dependent.push_back(&factor);
    }
    if (dependent.size() != 2) return std::nullopt;
    const Expression& g = *dependent[0];
    const Expression& h = *dependent[1];
    std::optional<Expression> result = integrate_by_parts(g, h, x, depth + 1);
    if (!result) result = integrate_by_parts(h, g, x, depth + 1);
    if (!result || constants.empty()) return result;
    return times(Expression::mul(std::move(constants)), std::move(*result));
}

Expression run_chain(const Expression& f, const Symbol& x, std::uint64_t depth) {
    const bool other_forms = reads_other_forms();
    if (other_forms)
        if (auto result = integrate_with_roots_as_powers(f, x, depth)) return std::move(*result);
    if (auto result = table_integral(f, x)) return std::move(*result);
    if (has_rational_function_shape(f))
        if (auto result = integrate_rational_function(f, x)) return std::move(*result);
    if (auto result = registry_integral(f, x)) return std::move(*result);
    if (auto result = integrate_by_parts_either_way(f, x, depth)) return std::move(*result);
    if (depth + 1 <= kMaxIntegrationDepth)
        if (auto result = integrate_by_substitution(f, x, depth)) return std::move(*result);
    if (auto result = integrate_trigonometric(f, x)) return std::move(*result);
    const StrategyContext context{.attempted = {}, .depth = depth};
    if (auto result = try_risch_integration(context, f, x)) return std::move(*result);
    std::optional<Expression> basic = integrate_basic_rules(f, x, depth);
    const bool basic_finished = basic && !contains_unevaluated_integral(*basic);
    if (other_forms && !basic_finished)
        if (auto result = integrate_multiplied_out(f, x, depth)) return std::move(*result);
    if (basic) return std::move(*basic);
    return unevaluated_integral(f, x);
}

// ---- The basic rules ----

Expression log_abs(const Symbol& x) { return call("ln", call("abs", Expression::symbol(x))); }

// x^k / k for the exponent k = n + 1 of ∫ x^n dx, written as (1·k⁻¹)·x^k.
Expression raised_power(const mpz_class& k, const Symbol& x) {
    const Expression exponent = integer(k);
    return times(times(integer(1), power(exponent, integer(-1))), power(Expression::symbol(x), exponent));
}

std::optional<Expression> integrate_sum(const Expression& sum, const Symbol& x, std::uint64_t depth) {
    ExprList integrals;
    integrals.reserve(sum.operands().size());
    for (const Expression& term : sum.operands()) integrals.push_back(integrate(term, x, depth + 1));
    return Expression::add(std::move(integrals)).simplify();
}

std::optional<Expression> integrate_product(const Expression& product, const Symbol& x, std::uint64_t depth) {
    ExprList constants;
    const Expression* dependent = nullptr;
    for (const Expression& factor : product.operands()) {
        if (is_free_of_variable(factor, x)) {
            constants.push_back(factor);
        } else if (dependent) {
            // Two factors with the variable: no rule here.
            return unevaluated_integral(Expression::mul(product.operands()), x);
        } else {
            dependent = &factor;
        }
    }
    if (!dependent) return times(Expression::mul(std::move(constants)), Expression::symbol(x));
    Expression inner = integrate(*dependent, x, depth + 1);
    return times(Expression::mul(std::move(constants)), std::move(inner)).simplify();
}

// ∫ b^k dx: a constant, or the variable to an exact exponent.
std::optional<Expression> integrate_power(const Expression& p, const Symbol& x) {
    const Expression& base = p.base();
    const Expression& k = p.exponent();
    if (is_free_of_variable(p, x)) return times(power(base, k), Expression::symbol(x));
    // A Rational must have a denominator to take part (only a raw node can
    // lack one).
    const bool exact_exponent = k.is_number() && !k.as_number().is_float() &&
                                !(k.as_number().is_rational() && k.as_number().as_rational().denom == 0);
    if (!is_symbol(base, x) || !exact_exponent) return unevaluated_integral(power(base, k), x);
    const Number& n = k.as_number();
    if (n.is_rational()) {
        const mpz_class& q = n.as_rational().denom;
        const mpz_class raised = n.as_rational().numer + q;
        if (raised == 0) return log_abs(x);
        return times(fraction(q, raised), power(Expression::symbol(x), fraction(raised, q)));
    }
    const mpz_class raised = (n.is_integer() ? big(n.as_integer()) : n.as_big_integer()) + 1;
    if (raised == 0) return log_abs(x);
    return raised_power(raised, x);
}

std::optional<Expression> integrate_calculus_node(const Expression& node, const Symbol& x) {
    const auto* integral = std::get_if<CalculusData::Integral>(&node.as_calculus().value);
    if (integral && !integral->bounds && integral->variable == x) return node;
    return unevaluated_integral(node, x);
}

Expression integrate_remembered(IntegrationMemo& memo, const Expression& integrand, const Symbol& variable,
                                std::uint64_t depth) {
    MemoKey key{integrand, variable, depth};
    if (auto known = memo.find(key); known != memo.end()) return known->second;
    Expression result = run_chain(integrand, variable, depth);
    // ln|u| is an antiderivative of u′/u for real u only.
    if (holds_imaginary_unit(integrand)) result = complex_logarithms(result);
    memo.emplace(std::move(key), result);
    return result;
}

}  // namespace

Expression integrate(const Expression& integrand, const Symbol& variable, std::uint64_t depth) {
    check_stack_depth();
    if (depth > kMaxIntegrationDepth) return unevaluated_integral(integrand, variable);
    const CallScope scope;
    Expression result = integrate_remembered(scope.memo(), integrand, variable, depth);
    if (!scope.is_top_level() || !contains_unevaluated_integral(result)) return result;
    scope.read_other_forms();
    return integrate_remembered(scope.memo(), integrand, variable, depth);
}

std::optional<Expression> integrate_basic_rules(const Expression& e, const Symbol& x, std::uint64_t depth) {
    check_stack_depth();
    switch (e.kind()) {
        case ExprKind::Number: return times(e, Expression::symbol(x));
        case ExprKind::Symbol:
            if (is_symbol(e, x)) return raised_power(2, x);
            return times(e, Expression::symbol(x));
        case ExprKind::Add: return integrate_sum(e, x, depth);
        case ExprKind::Mul: return integrate_product(e, x, depth);
        case ExprKind::Pow: return integrate_power(e, x);
        case ExprKind::Calculus: return integrate_calculus_node(e, x);
        default:
            // Calls and constants without the variable are constants too.
            if (is_free_of_variable(e, x)) return times(e, Expression::symbol(x));
            return std::nullopt;
    }
}

}  // namespace zentrope
