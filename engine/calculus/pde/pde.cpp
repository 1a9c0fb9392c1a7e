/*
 * Implements the shared PDE pieces: type names, the debug text of errors, the solution accessor
 * and the name-based classifier. fmt_debug picks a branch for the error's alternative and builds
 * its text with FieldWriter. FieldWriter writes the variant name, then each field as `name: value`
 * separated by commas, inside braces. Text fields are quoted through append_quoted_text, while
 * word fields are appended raw. classify_pde runs its elliptic test before its hyperbolic one, and
 * anything failing both is parabolic.
 */
#include "calculus/pde/pde.hpp"

#include <algorithm>
#include <type_traits>
#include <utility>

#include "core/expression/structural_text.hpp"

namespace zentrope {
namespace {

// An empty `b` switches the second alternative off, so only `a` is compared.
bool named(const Symbol& s, std::string_view a, std::string_view b = {}) {
    return s.text() == a || (!b.empty() && s.text() == b);
}

bool has_variable_named(const std::vector<Symbol>& variables, std::string_view name) {
    return std::any_of(variables.begin(), variables.end(), [&](const Symbol& s) { return named(s, name); });
}

// The order of the two symbols does not matter: (time, x) and (x, t) both match, while (t, t) does
// not.
bool is_time_space_pair(const Symbol& a, const Symbol& b) {
    auto time = [](const Symbol& s) { return named(s, "t", "time"); };
    auto space = [](const Symbol& s) { return named(s, "x", "space"); };
    return (time(a) && space(b)) || (space(a) && time(b));
}

// Writes `{ name: value, ... }` after the variant name.
class FieldWriter {
public:
    // With no fields added, done() yields `Name {  }`, with two spaces between the braces.
    explicit FieldWriter(std::string_view variant) : out_(variant) { out_ += " { "; }
    FieldWriter& text(std::string_view field, std::string_view value) {
        separate(field);
        append_quoted_text(out_, value);
        return *this;
    }
    FieldWriter& word(std::string_view field, std::string_view value) {
        separate(field);
        out_ += value;
        return *this;
    }
    // Leaves the buffer moved-from, so the writer is spent after this call.
    std::string done() { return std::move(out_) + " }"; }

private:
    // The first field gets no leading comma; any_ records that a field has been written.
    void separate(std::string_view field) {
        if (any_) out_ += ", ";
        any_ = true;
        out_ += field;
        out_ += ": ";
    }
    std::string out_;
    bool any_ = false;
};

}  // namespace

std::string_view pde_type_name(PdeType type) {
    switch (type) {
        case PdeType::Elliptic: return "Elliptic";
        case PdeType::Parabolic: return "Parabolic";
        case PdeType::Hyperbolic: return "Hyperbolic";
    }
    return "Parabolic";  // unreachable: every type is handled above
}

std::string PdeError::fmt_debug() const {
    return std::visit(
        [](const auto& e) -> std::string {
            using E = std::decay_t<decltype(e)>;
            // Each alternative of the variant gets its own compile-time branch; the final else
            // takes whatever is left, which as the variant stands is InvalidForm.
            if constexpr (std::is_same_v<E, NoSolverAvailable>)
                return FieldWriter("NoSolverAvailable").word("pde_type", pde_type_name(e.pde_type)).done();
            else if constexpr (std::is_same_v<E, ClassificationFailed>)
                return FieldWriter("ClassificationFailed").text("reason", e.reason).done();
            else if constexpr (std::is_same_v<E, SolutionFailed>)
                return FieldWriter("SolutionFailed").text("solver", e.solver).text("reason", e.reason).done();
            else if constexpr (std::is_same_v<E, InvalidBoundaryConditions>)
                return FieldWriter("InvalidBoundaryConditions").text("reason", e.reason).done();
            else if constexpr (std::is_same_v<E, InvalidInitialConditions>)
                return FieldWriter("InvalidInitialConditions").text("reason", e.reason).done();
            else if constexpr (std::is_same_v<E, NotSeparable>)
                return FieldWriter("NotSeparable").text("reason", e.reason).done();
            else
                return FieldWriter("InvalidForm").text("reason", e.reason).done();
        },
        value);
}

const Expression& PdeSolution::solution() const {
    // Every solution alternative names its series field `solution`, so one generic lambda reads
    // it; the reference points into this object's variant.
    return std::visit([](const auto& s) -> const Expression& { return s.solution; }, value);
}

std::variant<PdeType, std::string> classify_pde(const Pde& pde) {
    const std::vector<Symbol>& variables = pde.independent_variables;
    // Only the count is checked: zero or one variable returns this message as the error text.
    if (variables.size() < 2) return std::string("Only second-order PDEs can be classified by type");
    // The variable count is not checked here, so (x, y, z) with a sum at the top is elliptic too.
    if (has_variable_named(variables, "x") && has_variable_named(variables, "y") && pde.equation.is_add())
        return PdeType::Elliptic;
    // For example, variables (x, t) with a product on top give Hyperbolic, while the same pair
    // with a sum falls through to Parabolic.
    if (variables.size() == 2 && is_time_space_pair(variables[0], variables[1]) && pde.equation.is_mul())
        return PdeType::Hyperbolic;
    return PdeType::Parabolic;
}

}  // namespace zentrope
