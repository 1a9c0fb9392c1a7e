#pragma once
// Patterns: expressions with named holes (wildcards), and what the holes
// stood for after a match.
//
// A pattern is immutable once built.  The operand lists of sums, products
// and calls own their patterns; the two parts of a power are shared, so
// copying a pattern never copies a power's parts.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "core/expression/expression.hpp"

namespace zentrope {

// A test a wildcard's candidate must pass.
using PatternPredicate = bool (*)(const Expression&);

struct WildcardConstraints {
    // A candidate equal to one of these, or containing one, is rejected.
    ExprList exclude;
    // A candidate must satisfy every one, asked in this order.
    std::vector<PatternPredicate> properties;
};

// Wildcard name -> the expression it stands for.  Searchable by std::string_view.
using PatternBindings = std::unordered_map<std::string, Expression, TextHash, std::equal_to<>>;

class Pattern {
public:
    struct Wildcard {
        std::string name;
        std::optional<WildcardConstraints> constraints;
    };
    struct Exact {
        Expression expression;
    };
    struct Add {
        std::vector<Pattern> operands;
    };
    struct Mul {
        std::vector<Pattern> operands;
    };
    struct Pow {
        std::shared_ptr<const Pattern> base;
        std::shared_ptr<const Pattern> exponent;
    };
    struct Function {
        std::string name;
        std::vector<Pattern> args;
    };

    // The variants, in their fixed order.
    enum class Kind : std::uint8_t { Wildcard, Exact, Add, Mul, Pow, Function };

    static Pattern wildcard(std::string name, std::optional<WildcardConstraints> constraints = std::nullopt) {
        return Pattern(Wildcard{std::move(name), std::move(constraints)});
    }
    static Pattern exact(Expression expression) { return Pattern(Exact{std::move(expression)}); }
    static Pattern add(std::vector<Pattern> operands) { return Pattern(Add{std::move(operands)}); }
    static Pattern mul(std::vector<Pattern> operands) { return Pattern(Mul{std::move(operands)}); }
    static Pattern pow(Pattern base, Pattern exponent) {
        return Pattern(Pow{std::make_shared<const Pattern>(std::move(base)),
                           std::make_shared<const Pattern>(std::move(exponent))});
    }
    static Pattern function(std::string name, std::vector<Pattern> args) {
        return Pattern(Function{std::move(name), std::move(args)});
    }

    Kind kind() const { return static_cast<Kind>(value_.index()); }
    template <typename V>
    const V& as() const {
        return std::get<V>(value_);
    }
    template <typename Visitor>
    decltype(auto) visit(Visitor&& visitor) const {
        return std::visit(std::forward<Visitor>(visitor), value_);
    }

private:
    using Value = std::variant<Wildcard, Exact, Add, Mul, Pow, Function>;
    explicit Pattern(Value value) : value_(std::move(value)) {}
    Value value_;
};

}  // namespace zentrope
