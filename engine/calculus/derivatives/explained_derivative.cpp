/*
 * Builds the step list of an explained derivative. derivative_with_steps creates a
 * DerivativeExplainer for the variable, records the opening step, then calls branch once. branch
 * picks one rule from the outermost form of the expression and appends that rule's steps to the
 * shared steps_ vector, ending with the result it returns. Inner derivatives come unexplained from
 * `derivative`. Template steps from MessageBuilder are added only when they build.
 */
#include "calculus/derivatives/explained_derivative.hpp"

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "calculus/derivatives/derivative.hpp"
#include "core/expression/display.hpp"
#include "core/expression/smart_display.hpp"
#include "core/expression/symbol_queries.hpp"
#include "educational/message_builder.hpp"
#include "formatter/latex/expressions.hpp"
#include "functions/registry/function_registry.hpp"
#include "simplify/arithmetic/arithmetic.hpp"
#include "simplify/arithmetic/helpers/undefined_values.hpp"

namespace zentrope {
namespace {

std::string plain(const Expression& e) { return fmt_display(e); }

// The plain display of `e` where it stands next to other text written
// around it, bracketed where the text would otherwise read differently.
std::string plain_bracketed(const Expression& e, bool bracket) { return bracket ? "(" + plain(e) + ")" : plain(e); }
// Brackets the coefficient n before '*' in the power rule's simplify text wherever
// needs_parentheses_as_factor asks for it.
std::string plain_as_factor(const Expression& e) {
    return plain_bracketed(e, needs_parentheses_as_factor(binding_of(e)));
}
std::string plain_as_exponent(const Expression& e) {
    return plain_bracketed(e, needs_parentheses_as_exponent(binding_of(e)));
}

// True only for an exponent of exactly the integer -1, the form a divisor takes inside a product.
bool is_reciprocal(const Expression& e) { return e.is_pow() && e.exponent().is_integer(-1); }

// The chain rule needs the outer derivative f'(u).  A name without a
// derivative rule has none to show, except as the unevaluated derivative of
// f(x) when its argument is the variable itself; any other call of such a
// name is left to `derivative`, which keeps it unevaluated as a whole.
bool chain_rule_explains(const Expression& call, const Symbol& x) {
    // front() needs a non-empty argument list; branch checks for exactly one argument before
    // calling this.
    return find_derivative_rule(call.function_id()) != nullptr || is_symbol(call.function_args().front(), x);
}

// Writes the steps of one differentiation, branch by branch; each branch
// returns the derivative it arrives at.
class DerivativeExplainer {
public:
    // x_ is a reference to the caller's Symbol, so the explainer must not outlive it; name_ copies
    // its text once for all descriptions.
    explicit DerivativeExplainer(const Symbol& x) : x_(x), name_(x.text()) {}

    // Returned by reference so that derivative_with_steps can move the steps out once branch has
    // finished.
    std::vector<Step>& steps() { return steps_; }

    void opening(const Expression& e) {
        add("Find Derivative of " + plain(e), "Differentiate " + plain(e) + " with respect to " + name_, "Initial",
            latex_or(e, "f(x)"), e);
    }

    Expression branch(const Expression& e) {
        // An undefined value stays undefined: no rule for constants applies.
        if (is_undefined_value(e)) return general(e);
        switch (e.kind()) {
            case ExprKind::Number:
            case ExprKind::Constant: return constant(e);
            case ExprKind::Symbol: return is_symbol(e, x_) ? variable(e) : other_symbol(e);
            case ExprKind::Add: return sum(e);
            case ExprKind::Mul: {
                const ExprList& factors = e.operands();
                // Only the second of two factors is tested. x·(x+1)^-1 takes the quotient rule
                // with f = x and g = x+1, while x^-1·sin(x) takes the product rule.
                if (factors.size() == 2 && is_reciprocal(factors[1])) return quotient(factors[0], factors[1].base());
                if (factors.size() == 2) return product(e, factors[0], factors[1]);
                // Products of one factor, or of three or more, get a single step rather than an
                // expansion of the product rule.
                return general_product(factors);
            }
            case ExprKind::Pow:
                // x^3 and x^a take the power rule; (2x)^3 and x^x take general_power.
                if (is_symbol(e.base(), x_) && !contains_symbol(e.exponent(), x_))
                    return power(e.base(), e.exponent());
                return general_power(e.base(), e.exponent());
            case ExprKind::Function:
                if (e.function_args().size() == 1 && chain_rule_explains(e, x_)) return chain(e);
                return function(e);
            default: return general(e);
        }
    }

private:
    Expression d(const Expression& e) const { return derivative(e, x_); }
    std::string d_dx() const { return "d/d" + name_; }

    void add(std::string_view title, std::string_view description, std::string_view rule, std::string latex,
             Expression shown) {
        Step step = Step::new_(title, description);
        step.rule_applied = rule;
        step.latex = std::move(latex);
        step.expression = std::move(shown);
        steps_.push_back(std::move(step));
    }

    void add_template(MessageType type, std::initializer_list<std::pair<std::string_view, std::string>> params) {
        MessageBuilder builder = MessageBuilder::new_(MessageCategory::Calculus, type, 0);
        for (const auto& [name, value] : params) builder = std::move(builder).with_param(name, value);
        // A template that fails to build adds no step, so the step count depends on whether build
        // succeeds.
        if (std::optional<Step> step = std::move(builder).build()) steps_.push_back(std::move(*step));
    }

    // Ends a leaf rule: 0 for constants and other symbols, 1 for the variable, written as a step
    // and returned.
    Expression result_step(std::string_view rule, std::int64_t value) {
        add("Result", std::to_string(value), rule, std::to_string(value), Expression::integer(value));
        return Expression::integer(value);
    }

    Expression constant(const Expression& c) {
        add("Identify Constant", plain(c) + " is a constant (does not depend on " + name_ + ")", "Identification",
            latex_or(c, "c"), c);
        add_template(MessageType::ConstantRule, {{"constant", plain(c)}});
        return result_step("Constant Rule", 0);
    }

    Expression variable(const Expression& v) {
        add("Differentiate Variable", "Differentiating " + name_ + " with respect to itself", "Identification", name_,
            v);
        add_template(MessageType::VariableRule, {{"variable", name_}});
        return result_step("Variable Rule", 1);
    }

    // Unlike a Number or Constant, another symbol gets no template step.
    Expression other_symbol(const Expression& s) {
        const std::string other(s.as_symbol().text());
        add("Different Variable", other + " does not depend on " + name_ + " (treating as constant)", "Identification",
            other, s);
        return result_step("Constant Rule", 0);
    }

    Expression sum(const Expression& e) {
        const ExprList& terms = e.operands();
        // The simplified sum is only displayed; the terms as given are what is differentiated
        // below.
        Expression s = simplify_addition(terms);
        const std::string s_latex = latex_or(s, "sum");
        add("Identify Sum", "Function is a sum of " + std::to_string(terms.size()) + " terms", "Identification", s_latex,
            s);
        add("Apply Sum Rule", "d/dx[f + g + h + ...] = f' + g' + h' + ...\nDifferentiate each term separately",
            "Sum Rule", s_latex, s);
        for (std::size_t k = 0; k < terms.size(); ++k) {
            const std::string number = std::to_string(k + 1);
            Expression dk = d(terms[k]);
            add("Differentiate Term " + number, d_dx() + "(" + plain(terms[k]) + ") = " + plain(dk),
                "Term " + number + " Derivative", latex_or(dk, "term"), dk);
        }
        // The total is `derivative` of the whole sum, not a combination of the dk above, so it
        // equals derivative(e) in form.
        Expression r = d(e);
        add("Combine Results", "Add all derivatives: " + plain(r), "Combination", latex_or(r, "result"), r);
        return r;
    }

    Expression product(const Expression& e, const Expression& f, const Expression& g) {
        Expression p = simplify_multiplication({f, g});
        add("Identify Product", "Two functions multiplied:\nf(x) = " + plain(f) + "\ng(x) = " + plain(g),
            "Identification", latex_or(p, "f*g"), p);
        add_template(MessageType::ProductRule, {{"first_function", plain(f)}, {"second_function", plain(g)}});
        add("State Product Rule", "d/dx[f*g] = f'*g + f*g'", "Product Rule", "f' \\cdot g + f \\cdot g'", p);
        Expression df = d(f);
        add("Differentiate First Function", "f'(x) = " + plain(df), "First Derivative", latex_or(df, "f'"), df);
        Expression dg = d(g);
        add("Differentiate Second Function", "g'(x) = " + plain(dg), "Second Derivative", latex_or(dg, "g'"), dg);
        // As in sum, the result is `derivative` of the whole product rather than df·g + f·dg.
        Expression r = d(e);
        add("Apply Product Rule Formula", "f'*g + f*g' = " + plain(r), "Product Rule Application",
            latex_or(r, "result"), r);
        return r;
    }

    // f·g^-1: (f'·g − f·g')·g^-2.
    Expression quotient(const Expression& f, const Expression& g) {
        Expression q = simplify_multiplication({f, simplify_power(g, Expression::integer(-1))});
        add("Identify Quotient", "Numerator: " + plain(f) + "\nDenominator: " + plain(g), "Identification",
            "\\frac{" + latex_or(f, "f") + "}{" + latex_or(g, "g") + "}", q);
        add_template(MessageType::QuotientRule, {{"numerator", plain(f)}, {"denominator", plain(g)}});
        add("State Quotient Rule", "d/dx[f/g] = (f'*g - f*g') / g^2", "Quotient Rule",
            "\\frac{f' \\cdot g - f \\cdot g'}{g^2}", q);
        Expression df = d(f);
        add("Differentiate Numerator", "f'(x) = " + plain(df), "Numerator Derivative", latex_or(df, "f'"), df);
        Expression dg = d(g);
        add("Differentiate Denominator", "g'(x) = " + plain(dg), "Denominator Derivative", latex_or(dg, "g'"), dg);
        // Only the quotient rule assembles its own result, as n = f'·g + (-1)·f·g' and then r =
        // n·g^-2. For 1·x^-1, n is 0·x + (-1)·1·1, that is -1, and r is -1·x^-2; this can differ
        // in form from `derivative`'s result.
        Expression n = simplify_addition({simplify_multiplication({df, g}),
                                          simplify_multiplication({Expression::integer(-1), f, dg})})
                           .simplify();
        add("Apply Quotient Rule Formula", "(f'*g - f*g') = " + plain(n), "Numerator Calculation",
            latex_or(n, "result_num"), n);
        Expression r = simplify_multiplication({n, simplify_power(g, Expression::integer(-2))}).simplify();
        add("Simplify", "Result: " + plain(r), "Quotient Rule Application", latex_or(r, "result"), r);
        return r;
    }

    // x^n with n free of x: n·x^(n-1), for every such exponent.
    Expression power(const Expression& b, const Expression& n) {
        Expression x_n = simplify_power(b, n);
        add("Identify Power Function", "Function is a power: " + plain(b) + "^" + plain_as_exponent(n),
            "Identification", latex_or(x_n, "x^n"), x_n);
        add_template(MessageType::PowerRule, {{"expression", plain(x_n)}, {"exponent", plain(n)}});
        add("Apply Power Rule", "d/dx(x^n) = n*x^(n-1)", "Power Rule", "n \\cdot x^{n-1}", x_n);
        // Built here, not by `derivative`: for x^3, m = 2 and r = 3·x^2.
        Expression m = simplify_addition({n, Expression::integer(-1)}).simplify();
        Expression r = simplify_multiplication({n, simplify_power(b, m)}).simplify();
        add("Simplify", plain_as_factor(n) + "*" + plain(b) + "^(" + plain(m) + ")", "Simplification",
            latex_or(r, "result"), r);
        return r;
    }

    // f(g): f'(g)·g', with f' from the function registry.
    Expression chain(const Expression& call) {
        const std::string& f = call.function_name();
        const Expression& g = call.function_args().front();
        add("Identify Composite Function", "Outer function: " + f + "(u)\nInner function: u = " + plain(g),
            "Identification", latex_or(call, "f(g(x))"), call);
        add_template(MessageType::ChainRule, {{"outer_function", f}, {"inner_function", plain(g)}});
        add("State Chain Rule", "d/dx[f(g(x))] = f'(g(x)) * g'(x)", "Chain Rule", "f'(g(x)) \\cdot g'(x)", call);
        // A fresh symbol u shows f'(u) in general before showing the same outer derivative at u =
        // g.
        const Symbol u = Symbol::new_("u");
        Expression outer_in_u = outer_derivative(f, Expression::symbol(u), u);
        Expression outer = outer_derivative(f, g, x_);
        add("Differentiate Outer Function",
            "d/du[" + f + "(u)] = " + plain(outer_in_u) + "\nEvaluated at u = " + plain(g) + ": " + plain(outer),
            "Outer Derivative", latex_or(outer, "f'(u)"), outer);
        Expression inner = d(g);
        add("Differentiate Inner Function", d_dx() + "[" + plain(g) + "] = " + plain(inner), "Inner Derivative",
            latex_or(inner, "g'(x)"), inner);
        // The final value is `derivative` of the whole call, not outer·inner.
        Expression r = d(call);
        add("Multiply Results", "Result: " + plain(r), "Chain Rule Application", latex_or(r, "result"), r);
        return r;
    }

    // The branches of one step: what `derivative` gives for `e`.
    Expression single_step(const Expression& e, std::string_view title, std::string_view rule) {
        Expression r = d(e);
        add(title, d_dx() + "(" + plain(e) + ") = " + plain(r), rule, latex_or(r, "result"), r);
        return r;
    }
    Expression general_product(const ExprList& factors) {
        // The factors are joined again by the simplifier, so the step shows and differentiates the
        // simplified product.
        return single_step(simplify_multiplication(factors), "Apply General Product Rule", "General Product Rule");
    }
    Expression general_power(const Expression& base, const Expression& exponent) {
        return single_step(simplify_power(base, exponent), "Apply General Power Rule", "General Power Rule");
    }
    Expression function(const Expression& call) {
        return single_step(call, "Apply Function Derivative", "Function Derivative");
    }
    Expression general(const Expression& e) { return single_step(e, "Compute Derivative", "General Differentiation"); }

    const Symbol& x_;
    const std::string name_;
    std::vector<Step> steps_;
};

}  // namespace

StepByStepExplanation derivative_with_steps(const Expression& e, const Symbol& variable) {
    DerivativeExplainer explainer(variable);
    // opening must come before branch so that the Initial step is first.
    explainer.opening(e);
    Expression result = explainer.branch(e);
    std::vector<Step> steps = std::move(explainer.steps());
    // Read before steps is moved into the result, where its size could no longer be read.
    const std::size_t count = steps.size();
    return StepByStepExplanation{std::move(steps), {"Differentiation"}, e, std::move(result), count};
}

}  // namespace zentrope
