/*
 * Checks the educational message catalogue that message_registry() returns, and MessageBuilder,
 * which fills its templates. The registry is searched with find/end and iterated as key–message
 * pairs, each message having a title, a content template and a placeholder list. The tests compare
 * it against a hand-written table of every key and title, per-category counts, gap-free variant
 * numbering, title uniqueness, textual conventions for every template, and exact text for a chosen
 * set. The builder tests then trace new_ → with_param → build: an unknown key builds nothing, and
 * a known one yields a Step whose description has every brace name replaced by its last given
 * value.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "educational/message_builder.hpp"
#include "educational/message_registry.hpp"

namespace zentrope {
namespace {

using enum MessageCategory;
using T = MessageType;

// One expected catalogue entry: the key to look up and the title it must carry, kept as a C string
// so the table can be a plain constant array.
struct KeyTitle {
    MessageKey key;
    const char* title;
};

// Every key of the catalogue with its title, in catalogue order.
const KeyTitle kCatalogueKeys[] = {
    {{LinearEquation, T::Introduction, 0}, "Given Equation"},
    {{LinearEquation, T::Strategy, 0}, "Solution Strategy"},
    {{LinearEquation, T::Step, 0}, "Move Constant Term"},
    {{LinearEquation, T::Calculation, 0}, "Divide by Coefficient"},
    {{LinearEquation, T::Result, 0}, "Solution Found"},
    {{LinearEquation, T::Verification, 0}, "Verify Solution"},
    {{LinearEquation, T::Error, 0}, "No Solution"},
    {{LinearEquation, T::Error, 1}, "Infinite Solutions"},
    {{QuadraticEquation, T::Introduction, 0}, "Quadratic Equation"},
    {{QuadraticEquation, T::Strategy, 0}, "Quadratic Formula"},
    {{QuadraticEquation, T::Step, 0}, "Identify Coefficients"},
    {{QuadraticEquation, T::Calculation, 0}, "Calculate Discriminant"},
    {{QuadraticEquation, T::Result, 0}, "Solutions"},
    {{SystemEquation, T::Introduction, 0}, "System of Equations"},
    {{SystemEquation, T::Strategy, 0}, "Solution Method"},
    {{SystemEquation, T::SubstitutionMethod, 0}, "Substitution Method Introduction"},
    {{SystemEquation, T::SubstitutionMethod, 1}, "Substitution Step 1: Isolate Variable"},
    {{SystemEquation, T::SubstitutionMethod, 2}, "Substitution Step 2: Substitute"},
    {{SystemEquation, T::SubstitutionMethod, 3}, "Substitution Step 3: Solve Single Variable"},
    {{SystemEquation, T::SubstitutionMethod, 4}, "Substitution Step 4: Back-Substitute"},
    {{SystemEquation, T::EliminationMethod, 0}, "Elimination Method Introduction"},
    {{SystemEquation, T::EliminationMethod, 1}, "Elimination Step 1: Align Equations"},
    {{SystemEquation, T::EliminationMethod, 2}, "Elimination Step 2: Multiply for Elimination"},
    {{SystemEquation, T::EliminationMethod, 3}, "Elimination Step 3: Add/Subtract Equations"},
    {{SystemEquation, T::EliminationMethod, 4}, "Elimination Step 4: Solve for Remaining Variable"},
    {{SystemEquation, T::EliminationMethod, 5}, "Elimination Step 5: Find Other Variable"},
    {{SystemEquation, T::MatrixMethod, 0}, "Matrix Method Introduction"},
    {{SystemEquation, T::MatrixMethod, 1}, "Matrix Form Setup"},
    {{SystemEquation, T::MatrixMethod, 2}, "Augmented Matrix"},
    {{SystemEquation, T::MatrixMethod, 3}, "Row Reduction Step"},
    {{SystemEquation, T::MatrixMethod, 4}, "Reduced Row Echelon Form"},
    {{SystemEquation, T::Result, 0}, "Unique Solution Found"},
    {{SystemEquation, T::Result, 1}, "No Solution"},
    {{SystemEquation, T::Result, 2}, "Infinitely Many Solutions"},
    {{SystemEquation, T::Verification, 0}, "Verify System Solution"},
    {{SystemEquation, T::Insight, 0}, "System Solving Strategy"},
    {{SystemEquation, T::Insight, 1}, "Geometric Interpretation"},
    {{PolynomialEquation, T::Introduction, 0}, "Polynomial Equation"},
    {{PolynomialEquation, T::Strategy, 0}, "Polynomial Solution Strategy"},
    {{PolynomialEquation, T::RationalRootTheorem, 0}, "Rational Root Theorem"},
    {{PolynomialEquation, T::RationalRootTheorem, 1}, "Test Rational Root Candidate"},
    {{PolynomialEquation, T::SyntheticDivision, 0}, "Synthetic Division"},
    {{PolynomialEquation, T::SyntheticDivision, 1}, "Synthetic Division Result"},
    {{PolynomialEquation, T::CompleteFactorization, 0}, "Complete Factorization"},
    {{PolynomialEquation, T::Result, 0}, "Polynomial Solutions"},
    {{PolynomialEquation, T::Verification, 0}, "Verify Polynomial Root"},
    {{PolynomialEquation, T::Insight, 0}, "Fundamental Theorem of Algebra"},
    {{Algebra, T::CombineLikeTerms, 0}, "Combine Like Terms"},
    {{Algebra, T::CombineLikeTerms, 1}, "Combining Like Terms Step"},
    {{Algebra, T::IdentityElement, 0}, "Identity Element"},
    {{Algebra, T::IdentityElement, 1}, "Additive Identity"},
    {{Algebra, T::IdentityElement, 2}, "Multiplicative Identity"},
    {{Algebra, T::IdentityElement, 3}, "Zero Property of Multiplication"},
    {{Algebra, T::Step, 0}, "Collect Variable Terms"},
    {{Algebra, T::Step, 1}, "Simplification Strategy"},
    {{Algebra, T::DistributiveProperty, 0}, "Distributive Property"},
    {{Algebra, T::DistributiveProperty, 1}, "Distribute Factor"},
    {{Algebra, T::FoilMethod, 0}, "FOIL Method"},
    {{Algebra, T::FoilMethod, 1}, "FOIL Expansion Steps"},
    {{Algebra, T::BinomialExpansion, 0}, "Binomial Expansion"},
    {{Algebra, T::BinomialExpansion, 1}, "Perfect Square Expansion"},
    {{Algebra, T::BinomialExpansion, 2}, "Difference of Squares Pattern"},
    {{Algebra, T::CommonFactor, 0}, "Common Factor"},
    {{Algebra, T::CommonFactor, 1}, "Extract Common Factor"},
    {{Algebra, T::FactoringByGrouping, 0}, "Factoring by Grouping"},
    {{Algebra, T::FactoringByGrouping, 1}, "Grouping Method Steps"},
    {{Algebra, T::FactorQuadratic, 0}, "Factor Quadratic"},
    {{Algebra, T::FactorQuadratic, 1}, "Quadratic Factoring Pattern"},
    {{Algebra, T::FactorQuadratic, 2}, "Difference of Squares Factoring"},
    {{Algebra, T::RationalExpression, 0}, "Simplify Rational Expression"},
    {{Algebra, T::RationalExpression, 1}, "Cancel Common Factors"},
    {{Algebra, T::RationalExpression, 2}, "Rational Expression Addition"},
    {{Algebra, T::RationalExpression, 3}, "Rational Expression Multiplication"},
    {{Calculus, T::PowerRule, 0}, "Power Rule"},
    {{Calculus, T::PowerRule, 1}, "Power Rule Application"},
    {{Calculus, T::PowerRule, 2}, "Power Rule for Negative Exponents"},
    {{Calculus, T::ChainRule, 0}, "Chain Rule"},
    {{Calculus, T::ChainRule, 1}, "Chain Rule Step 1: Identify Functions"},
    {{Calculus, T::ChainRule, 2}, "Chain Rule Step 2: Differentiate Outer"},
    {{Calculus, T::ChainRule, 3}, "Chain Rule Step 3: Differentiate Inner"},
    {{Calculus, T::ChainRule, 4}, "Chain Rule Step 4: Multiply"},
    {{Calculus, T::ProductRule, 0}, "Product Rule"},
    {{Calculus, T::ProductRule, 1}, "Product Rule Step 1: Identify Factors"},
    {{Calculus, T::ProductRule, 2}, "Product Rule Step 2: Differentiate Each"},
    {{Calculus, T::ProductRule, 3}, "Product Rule Step 3: Apply Formula"},
    {{Calculus, T::QuotientRule, 0}, "Quotient Rule"},
    {{Calculus, T::QuotientRule, 1}, "Quotient Rule Step 1: Identify Parts"},
    {{Calculus, T::QuotientRule, 2}, "Quotient Rule Step 2: Differentiate"},
    {{Calculus, T::QuotientRule, 3}, "Quotient Rule Step 3: Apply Formula"},
    {{Calculus, T::ConstantRule, 0}, "Derivative of Constant"},
    {{Calculus, T::ConstantRule, 1}, "Constant Multiple Rule"},
    {{Calculus, T::VariableRule, 0}, "Derivative of Variable"},
    {{Calculus, T::ImplicitDifferentiation, 0}, "Implicit Differentiation"},
    {{Calculus, T::ImplicitDifferentiation, 1}, "Implicit Differentiation: Apply Chain Rule"},
    {{Calculus, T::HigherOrderDerivative, 0}, "Higher Order Derivative"},
    {{Calculus, T::HigherOrderDerivative, 1}, "Second Derivative"},
    {{Calculus, T::Introduction, 0}, "Derivative Introduction"},
    {{Calculus, T::Strategy, 0}, "Differentiation Strategy"},
    {{Calculus, T::IntegrationPowerRule, 0}, "Power Rule for Integration"},
    {{Calculus, T::IntegrationPowerRule, 1}, "Apply Integration Power Rule"},
    {{Calculus, T::IntegrationConstant, 0}, "Integral of Constant"},
    {{Calculus, T::IntegrationConstant, 1}, "Constant Multiple Rule for Integration"},
    {{Calculus, T::USubstitution, 0}, "U-Substitution Method"},
    {{Calculus, T::USubstitution, 1}, "U-Substitution Step 1: Choose u"},
    {{Calculus, T::USubstitution, 2}, "U-Substitution Step 2: Find du"},
    {{Calculus, T::USubstitution, 3}, "U-Substitution Step 3: Substitute"},
    {{Calculus, T::USubstitution, 4}, "U-Substitution Step 4: Back-Substitute"},
    {{Calculus, T::IntegrationByParts, 0}, "Integration by Parts"},
    {{Calculus, T::IntegrationByParts, 1}, "Integration by Parts: LIATE Rule"},
    {{Calculus, T::DefiniteIntegral, 0}, "Definite Integral Evaluation"},
    {{Calculus, T::DefiniteIntegral, 1}, "Fundamental Theorem of Calculus"},
    {{Calculus, T::LimitDirectSubstitution, 0}, "Direct Substitution"},
    {{Calculus, T::LimitDirectSubstitution, 1}, "Direct Substitution Result"},
    {{Calculus, T::LimitIndeterminateForm, 0}, "Indeterminate Form Detected"},
    {{Calculus, T::LimitIndeterminateForm, 1}, "Resolve Indeterminate Form"},
    {{Calculus, T::LHopitalRule, 0}, "L'Hopital's Rule"},
    {{Calculus, T::LHopitalRule, 1}, "L'Hopital's Rule Application"},
    {{Calculus, T::LimitLaws, 0}, "Limit Laws"},
    {{Calculus, T::LimitLaws, 1}, "Product Limit Law"},
    {{Calculus, T::OneSidedLimit, 0}, "One-Sided Limit"},
    {{Calculus, T::OneSidedLimit, 1}, "Compare One-Sided Limits"},
    {{Calculus, T::SummationIntroduction, 0}, "Summation Introduction"},
    {{Calculus, T::SummationIntroduction, 1}, "Infinite Series Introduction"},
    {{Calculus, T::ArithmeticSeries, 0}, "Arithmetic Series Detected"},
    {{Calculus, T::ArithmeticSeries, 1}, "Arithmetic Series Formula"},
    {{Calculus, T::GeometricSeries, 0}, "Geometric Series Detected"},
    {{Calculus, T::GeometricSeries, 1}, "Geometric Series Formula"},
    {{Calculus, T::GeometricSeries, 2}, "Infinite Geometric Series"},
    {{Calculus, T::PowerSum, 0}, "Power Sum: Sum of Constants"},
    {{Calculus, T::PowerSum, 1}, "Power Sum: Sum of Integers"},
    {{Calculus, T::PowerSum, 2}, "Power Sum: Sum of Squares"},
    {{Calculus, T::PowerSum, 3}, "Power Sum: Sum of Cubes"},
    {{Calculus, T::PowerSum, 4}, "Power Sum: Higher Powers"},
    {{Calculus, T::ConvergenceTest, 0}, "Convergence Test"},
    {{Calculus, T::ConvergenceTest, 1}, "Divergence Detected"},
    {{Calculus, T::ApplyFormula, 0}, "Apply Formula"},
    {{Calculus, T::SubstituteValues, 0}, "Substitute Values"},
    {{Calculus, T::FinalResult, 0}, "Final Result"},
    {{Calculus, T::FinalResult, 1}, "Simplified Result"},
    {{GeneralMath, T::Insight, 0}, "Mathematical Insight"},
    {{GeneralMath, T::Insight, 1}, "Problem-Solving Tip"},
    {{NoncommutativeAlgebra, T::LeftDivision, 0}, "Left Multiplication by Inverse"},
    {{NoncommutativeAlgebra, T::LeftDivision, 1}, "Left Division Explanation"},
    {{NoncommutativeAlgebra, T::LeftDivision, 2}, "Left Division Step"},
    {{NoncommutativeAlgebra, T::LeftDivision, 3}, "Left Division Educational Note"},
    {{NoncommutativeAlgebra, T::RightDivision, 0}, "Right Multiplication by Inverse"},
    {{NoncommutativeAlgebra, T::RightDivision, 1}, "Right Division Explanation"},
    {{NoncommutativeAlgebra, T::RightDivision, 2}, "Right Division Step"},
    {{NoncommutativeAlgebra, T::RightDivision, 3}, "Right Division Educational Note"},
    {{NoncommutativeAlgebra, T::NoncommutativeWarning, 0}, "Noncommutative Object Warning"},
    {{NoncommutativeAlgebra, T::NoncommutativeWarning, 1}, "Matrix Noncommutativity"},
    {{NoncommutativeAlgebra, T::NoncommutativeWarning, 2}, "Operator Noncommutativity"},
    {{NoncommutativeAlgebra, T::NoncommutativeWarning, 3}, "Quaternion Noncommutativity"},
    {{NoncommutativeAlgebra, T::Commutator, 0}, "Commutator Definition"},
    {{NoncommutativeAlgebra, T::Commutator, 1}, "Commutator Significance"},
    {{NoncommutativeAlgebra, T::OrderMatters, 0}, "Order Matters"},
    {{NoncommutativeAlgebra, T::OrderMatters, 1}, "Left vs Right Division Choice"},
    {{NoncommutativeAlgebra, T::OrderMatters, 2}, "Associativity Still Valid"},
    {{NoncommutativeAlgebra, T::OrderMatters, 3}, "Common Errors to Avoid"},
    {{OrdinaryDifferentialEquation, T::SeparableOde, 0}, "Separable ODE Identified"},
    {{OrdinaryDifferentialEquation, T::SeparableOde, 1}, "Separate Variables"},
    {{OrdinaryDifferentialEquation, T::SeparableOde, 2}, "Integrate Both Sides"},
    {{OrdinaryDifferentialEquation, T::SeparableOde, 3}, "General Solution"},
    {{OrdinaryDifferentialEquation, T::LinearFirstOrderOde, 0}, "Linear First-Order ODE"},
    {{OrdinaryDifferentialEquation, T::IntegratingFactor, 0}, "Compute Integrating Factor"},
    {{OrdinaryDifferentialEquation, T::LinearFirstOrderOde, 1}, "Multiply by Integrating Factor"},
    {{OrdinaryDifferentialEquation, T::LinearFirstOrderOde, 2}, "Integrate to Solve"},
    {{OrdinaryDifferentialEquation, T::LinearFirstOrderOde, 3}, "General Solution"},
    {{OrdinaryDifferentialEquation, T::HomogeneousOde, 0}, "Homogeneous ODE Identified"},
    {{OrdinaryDifferentialEquation, T::SubstitutionVOverX, 0}, "Substitution v = y/x"},
    {{OrdinaryDifferentialEquation, T::HomogeneousOde, 1}, "Transform to Separable"},
    {{OrdinaryDifferentialEquation, T::HomogeneousOde, 2}, "Back-Substitute"},
    {{OrdinaryDifferentialEquation, T::ExactOde, 0}, "Exact ODE Identified"},
    {{OrdinaryDifferentialEquation, T::ExactOde, 1}, "Find Potential Function"},
    {{OrdinaryDifferentialEquation, T::ExactOde, 2}, "Implicit Solution"},
    {{OrdinaryDifferentialEquation, T::BernoulliEquation, 0}, "Bernoulli Equation"},
    {{OrdinaryDifferentialEquation, T::SubstitutionVOverX, 1}, "Substitution to Linearize"},
    {{OrdinaryDifferentialEquation, T::BernoulliEquation, 1}, "Linear ODE in v"},
    {{OrdinaryDifferentialEquation, T::SecondOrderConstantCoefficients, 0}, "Second-Order Constant Coefficients"},
    {{OrdinaryDifferentialEquation, T::CharacteristicEquation, 0}, "Characteristic Equation"},
    {{OrdinaryDifferentialEquation, T::CharacteristicEquation, 1}, "Solve for Roots"},
    {{OrdinaryDifferentialEquation, T::SecondOrderConstantCoefficients, 1}, "Homogeneous Solution (Real Distinct Roots)"},
    {{OrdinaryDifferentialEquation, T::SecondOrderConstantCoefficients, 2}, "Homogeneous Solution (Repeated Root)"},
    {{OrdinaryDifferentialEquation, T::SecondOrderConstantCoefficients, 3}, "Homogeneous Solution (Complex Roots)"},
    {{OrdinaryDifferentialEquation, T::UndeterminedCoefficients, 0}, "Method of Undetermined Coefficients"},
    {{OrdinaryDifferentialEquation, T::VariationOfParameters, 0}, "Variation of Parameters"},
    {{OrdinaryDifferentialEquation, T::CauchyEuler, 0}, "Cauchy-Euler Equation"},
    {{OrdinaryDifferentialEquation, T::CauchyEuler, 1}, "Indicial Equation"},
};

// Enums have no printer in gtest, so a key is shown as three integers, e.g. "(5, 0, 0)", to name
// the failing entry in messages.
std::string describe(const MessageKey& key) {
    return "(" + std::to_string(static_cast<int>(key.category)) + ", " +
           std::to_string(static_cast<int>(key.message_type)) + ", " + std::to_string(key.variant) + ")";
}

// Equal sizes plus a successful lookup for every table row prove the registry holds exactly these
// keys, as long as the table lists no key twice.
TEST(MessageRegistry, HoldsExactlyTheCatalogueKeysWithTheirTitles) {
    const MessageRegistry& registry = message_registry();
    EXPECT_EQ(registry.size(), std::size(kCatalogueKeys));
    for (const KeyTitle& expected : kCatalogueKeys) {
        auto found = registry.find(expected.key);
        // ASSERT stops this test at the first missing key, so found->second is never read from
        // end().
        ASSERT_NE(found, registry.end()) << describe(expected.key);
        EXPECT_EQ(found->second.title, expected.title) << describe(expected.key);
    }
}

// A per-category tally that catches an entry moved to the wrong category even when the total size
// still matches.
TEST(MessageRegistry, CountsPerCategory) {
    std::map<MessageCategory, int> counts;
    for (const auto& [key, message] : message_registry()) ++counts[key.category];
    // These counts sum to 188, so they must agree with the length of kCatalogueKeys for both this
    // test and the one above to pass.
    const std::map<MessageCategory, int> expected = {
        {LinearEquation, 8}, {QuadraticEquation, 5}, {SystemEquation, 24},
        {PolynomialEquation, 10}, {Algebra, 26}, {Calculus, 66},
        {GeneralMath, 2}, {NoncommutativeAlgebra, 18}, {OrdinaryDifferentialEquation, 29},
    };
    EXPECT_EQ(counts, expected);
}

// Groups variants by category and type to check that each group is numbered 0..n-1, and records
// which categories use each type.
TEST(MessageRegistry, VariantsCountUpWithoutGapsAndTypesBelongWhereTheyShould) {
    std::map<std::pair<MessageCategory, MessageType>, std::set<int>> variants;
    std::map<MessageType, std::set<MessageCategory>> categories_of_type;
    for (const auto& [key, message] : message_registry()) {
        variants[{key.category, key.message_type}].insert(key.variant);
        categories_of_type[key.message_type].insert(key.category);
    }
    for (const auto& [pair, numbers] : variants)
        EXPECT_EQ(*numbers.rbegin() + 1, static_cast<int>(numbers.size()));
    // Sixty-six distinct message types appear across the catalogue.
    EXPECT_EQ(categories_of_type.size(), 66u);  // every type is used
    // Error messages belong to LinearEquation alone, since other categories report failures
    // through their own Result variants.
    EXPECT_EQ(categories_of_type[T::Error], std::set<MessageCategory>{LinearEquation});
    for (const auto& [type, categories] : categories_of_type) {
        // Relies on enum order: each type from PowerRule onward is tied to a single category,
        // while earlier general types such as Introduction or Strategy may be shared.
        if (static_cast<int>(type) >= static_cast<int>(T::PowerRule)) {
            EXPECT_EQ(categories.size(), 1u);
        }
    }
}

// Counts each (category, title) pair, so a title reused under a different key in the same category
// is caught.
TEST(MessageRegistry, TitlesAreDistinctWithinACategoryButOne) {
    std::map<std::pair<MessageCategory, std::string_view>, int> uses;
    for (const auto& [key, message] : message_registry()) ++uses[{key.category, message.title}];
    for (const auto& [pair, count] : uses) {
        // "General Solution" appears under both SeparableOde and LinearFirstOrderOde in
        // OrdinaryDifferentialEquation, so that one pair may count 2; any other pair must be 1.
        int allowed = pair == std::pair{OrdinaryDifferentialEquation, std::string_view("General Solution")} ? 2 : 1;
        EXPECT_EQ(count, allowed) << pair.second;
    }
}

// The names in braces, each once, in order of first occurrence.
std::vector<std::string> braced_names(std::string_view content) {
    // Collects placeholder names from a template in the order they first appear, dropping repeats,
    // so the result can be compared with a message's placeholder list.
    std::vector<std::string> names;
    // The next search starts just after the opening brace, not after the closing one, so a '{'
    // inside a name is found again as a new opening.
    for (std::size_t open = content.find('{'); open != std::string_view::npos; open = content.find('{', open + 1)) {
        // Each opening brace pairs with the nearest closing brace after it. "{a} {b} {a}" gives
        // [a, b].
        std::size_t close = content.find('}', open);
        // An opening brace with no closing brace after it ends the scan, so no partial name is
        // added.
        if (close == std::string_view::npos) break;
        std::string name(content.substr(open + 1, close - open - 1));
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    return names;
}

// Accepts names such as "y_integral" or "a_inv": a lowercase first letter, then lowercase letters,
// digits and single underscores, with no trailing underscore.
bool is_snake_case(std::string_view name) {
    auto lower_or_digit = [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); };
    // Rejecting a trailing '_' here is what keeps name[i + 1] in bounds below, because an
    // underscore is then never the last character.
    if (name.empty() || !(name.front() >= 'a' && name.front() <= 'z') || name.back() == '_') return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        // At an underscore, the next character must not be another underscore. Any other character
        // must be a lowercase letter or a digit. "a__b" fails at the first '_', and "A_inv" fails
        // at the first letter.
        if (name[i] == '_' ? name[i + 1] == '_' : !lower_or_digit(name[i])) return false;
    }
    return true;
}

// Every template reads as the catalogue's conventions promise, so a producer
// can rely on any of them.
TEST(MessageRegistry, EveryTemplateFollowsTheConventions) {
    // Uppercase matrix names such as "A" or "A_inv" fail is_snake_case, so they are allowed only
    // as placeholders of NoncommutativeAlgebra.
    static const std::set<std::string> matrix_names = {"A", "B", "C", "X", "Y", "A_inv"};
    // This template writes {position} and {momentum} in its text but lists no placeholders, so it
    // is checked for an empty list instead of a match.
    const MessageKey commutator_significance{NoncommutativeAlgebra, T::Commutator, 1};
    for (const auto& [key, message] : message_registry()) {
        // Labels every failure inside the loop with the key, since one test covers the whole
        // catalogue.
        SCOPED_TRACE(describe(key));
        std::string_view title = message.title;
        EXPECT_FALSE(title.empty());
        // Titles carry no closing period and no braces, so they are never filled and read as
        // headings.
        EXPECT_NE(title.back(), '.');
        EXPECT_EQ(title.find('{'), std::string_view::npos);

        std::string_view content = message.content;
        // The line count is newlines plus one, so text with one '\n' has two lines. Every content
        // must span 2 to 6 lines.
        auto lines = std::count(content.begin(), content.end(), '\n') + 1;
        EXPECT_GE(lines, 2);
        EXPECT_LE(lines, 6);
        // No trailing newline is allowed, which also keeps the count above exact, because a final
        // '\n' would add an empty line.
        EXPECT_NE(content.back(), '\n');
        // Equal numbers of '{' and '}' is a coarse balance check that braced_names relies on to
        // pair names correctly.
        EXPECT_EQ(std::count(content.begin(), content.end(), '{'), std::count(content.begin(), content.end(), '}'));

        // Copies the placeholders into strings so they compare with braced_names' vector whatever
        // container the registry uses.
        std::vector<std::string> listed(message.placeholders.begin(), message.placeholders.end());
        for (const std::string& name : listed)
            EXPECT_TRUE(is_snake_case(name) ||
                        (key.category == NoncommutativeAlgebra && matrix_names.count(name)))
                << name;
        if (key == commutator_significance) {
            EXPECT_TRUE(listed.empty());
        } else {
            // The listed placeholders must match the braced names in order of first use, each
            // once. VariableRule uses {variable} four times and lists it once.
            EXPECT_EQ(braced_names(content), listed);
        }
    }
}

// The full expected form of one template: title, placeholder list in order, and content text.
struct FullTemplate {
    MessageKey key;
    const char* title;
    std::vector<std::string> placeholders;
    const char* content;
};

// The templates whose texts other operations rely on, byte for byte.
const FullTemplate kFixedTemplates[] = {
    {{PolynomialEquation, T::Introduction, 0}, "Polynomial Equation", {"equation", "degree", "degree_name"},
     "Solve polynomial equation: {equation} = 0\nDegree: {degree} ({degree_name})"},
    {{PolynomialEquation, T::Strategy, 0}, "Polynomial Solution Strategy", {"degree", "strategy_description"},
     "Strategy for degree {degree} polynomial:\n{strategy_description}\nWe will use the Rational Root Theorem and factorization"},
    {{PolynomialEquation, T::RationalRootTheorem, 0}, "Rational Root Theorem", {"constant_term", "leading_coeff", "candidates"},
     "Apply Rational Root Theorem:\nPossible rational roots are p/q where:\n- p divides constant term: {constant_term}\n- q divides leading coefficient: {leading_coeff}\nCandidates: {candidates}"},
    {{PolynomialEquation, T::RationalRootTheorem, 1}, "Test Rational Root Candidate", {"variable", "candidate", "equation", "evaluation", "result"},
     "Test {variable} = {candidate}:\nSubstitute into {equation}:\nP({candidate}) = {evaluation} {result}"},
    {{PolynomialEquation, T::SyntheticDivision, 0}, "Synthetic Division", {"variable", "root", "polynomial"},
     "Factor out ({variable} - {root}) using synthetic division:\nDivide {polynomial} by ({variable} - {root})"},
    {{PolynomialEquation, T::SyntheticDivision, 1}, "Synthetic Division Result", {"variable", "root", "original_polynomial", "quotient_polynomial"},
     "After dividing by ({variable} - {root}):\n{original_polynomial} = ({variable} - {root}) * ({quotient_polynomial})"},
    {{PolynomialEquation, T::CompleteFactorization, 0}, "Complete Factorization", {"original_polynomial", "factored_form"},
     "Complete factorization:\n{original_polynomial} = {factored_form}\nEach factor gives a root"},
    {{PolynomialEquation, T::Result, 0}, "Polynomial Solutions", {"equation", "solutions", "count"},
     "Solutions to {equation} = 0:\n{solutions}\nTotal: {count} roots found"},
    {{PolynomialEquation, T::Verification, 0}, "Verify Polynomial Root", {"variable", "root", "verification_expression", "result"},
     "Verify {variable} = {root}:\nSubstitute into original equation:\n{verification_expression} = {result}"},
    {{PolynomialEquation, T::Insight, 0}, "Fundamental Theorem of Algebra", {"degree", "real_count"},
     "By the Fundamental Theorem of Algebra, a polynomial of degree {degree} has exactly {degree} roots (counting multiplicity) in the complex numbers.\nWe found {real_count} real roots"},
    {{Calculus, T::PowerRule, 0}, "Power Rule", {"expression", "exponent"},
     "Apply power rule: d/dx(x^n) = n*x^(n-1)\nFor {expression}, we have n = {exponent}"},
    {{Calculus, T::ChainRule, 0}, "Chain Rule", {"outer_function", "inner_function"},
     "Apply chain rule: d/dx(f(g(x))) = f'(g(x)) * g'(x)\nOuter function: {outer_function}\nInner function: {inner_function}"},
    {{Calculus, T::ProductRule, 0}, "Product Rule", {"first_function", "second_function"},
     "Apply product rule: d/dx(u*v) = u'*v + u*v'\nFirst function: {first_function}\nSecond function: {second_function}"},
    {{Calculus, T::QuotientRule, 0}, "Quotient Rule", {"numerator", "denominator"},
     "Apply quotient rule: d/dx(u/v) = (u'*v - u*v') / v^2\nNumerator: {numerator}\nDenominator: {denominator}"},
    {{Calculus, T::ConstantRule, 0}, "Derivative of Constant", {"constant"},
     "The derivative of a constant is zero.\nd/dx({constant}) = 0"},
    {{Calculus, T::VariableRule, 0}, "Derivative of Variable", {"variable"},
     "The derivative of {variable} with respect to {variable} is 1.\nd/d{variable}({variable}) = 1"},
    {{LinearEquation, T::Introduction, 0}, "Given Equation", {"equation", "variable"},
     "We need to solve: {equation} = 0\nThis is a linear equation because {variable} appears only to the first power."},
    {{QuadraticEquation, T::Strategy, 0}, "Quadratic Formula", {},
     "For quadratic equations ax^2 + bx + c = 0, we use the quadratic formula:\nx = (-b +/- sqrt(b^2 - 4ac)) / (2a)"},
    {{Calculus, T::PowerSum, 2}, "Power Sum: Sum of Squares", {},
     "Sum of squares: Σi² from 1 to n = n(n+1)(2n+1)/6\nThis formula sums the squares of the first n positive integers"},
    {{NoncommutativeAlgebra, T::Commutator, 1}, "Commutator Significance", {},
     "Commutators reveal fundamental properties:\nIn quantum mechanics, [{position},{momentum}] = i*hbar (uncertainty principle)\nIn matrix algebra, commutators determine if matrices can be simultaneously diagonalized\nCommutators are central to Lie algebra theory."},
    {{OrdinaryDifferentialEquation, T::SeparableOde, 2}, "Integrate Both Sides", {"y_integral", "dependent", "x_integral", "independent"},
     "Integrate both sides:\n∫ {y_integral} d{dependent} = ∫ {x_integral} d{independent}"},
};

// Compares title, content and placeholder order exactly for each fixed template, so any wording
// change in those templates fails here.
TEST(MessageRegistry, FixedTemplatesAreWordForWord) {
    const MessageRegistry& registry = message_registry();
    for (const FullTemplate& expected : kFixedTemplates) {
        SCOPED_TRACE(describe(expected.key));
        auto found = registry.find(expected.key);
        // Stops before dereferencing end() when a fixed key is missing.
        ASSERT_NE(found, registry.end());
        EXPECT_EQ(found->second.title, expected.title);
        EXPECT_EQ(found->second.content, expected.content);
        EXPECT_EQ(std::vector<std::string>(found->second.placeholders.begin(), found->second.placeholders.end()),
                  expected.placeholders);
    }
}

// ---- The builder ----

class UnknownKey : public ::testing::TestWithParam<MessageKey> {};

// Any key absent from the registry builds no Step, even when a parameter has been supplied.
TEST_P(UnknownKey, BuildsNothing) {
    const MessageKey& key = GetParam();
    EXPECT_FALSE(MessageBuilder::new_(key.category, key.message_type, key.variant)
                     .with_param("variable", "x")
                     .build()
                     .has_value());
}

// The cases cover category values made by casting, a type that exists only under another category,
// variant 2 of LinearEquation Error (whose variants stop at 1), and variant 255 of an existing
// type.
INSTANTIATE_TEST_SUITE_P(
    MessageBuilder, UnknownKey,
    ::testing::Values(MessageKey{static_cast<MessageCategory>(7), T::Introduction, 0},
                      MessageKey{static_cast<MessageCategory>(8), T::Step, 0},
                      MessageKey{static_cast<MessageCategory>(11), T::Introduction, 0},
                      MessageKey{Calculus, T::CombineLikeTerms, 0},  // a type of another category
                      MessageKey{LinearEquation, T::Error, 2},      // beyond the listed variants
                      MessageKey{Calculus, T::PowerRule, 255}));

std::string described(MessageBuilder builder) {
    std::optional<Step> step = std::move(builder).build();
    return step ? step->description : "<none>";
}

// Returns a fresh builder on each call, so tests never share parameters.
MessageBuilder variable_rule() { return MessageBuilder::new_(Calculus, T::VariableRule, 0); }

// The built Step takes its title from the registry and its description from the filled content.
// rule_applied is "Custom", latex is empty, and the expression is Integer 0.
TEST(MessageBuilder, BuildsTheTitledStepWithEveryOccurrenceReplaced) {
    std::optional<Step> step = MessageBuilder::new_(Calculus, T::ConstantRule, 0).with_param("constant", "5").build();
    ASSERT_TRUE(step);
    EXPECT_EQ(step->title, "Derivative of Constant");
    EXPECT_EQ(step->description, "The derivative of a constant is zero.\nd/dx(5) = 0");
    EXPECT_EQ(step->rule_applied, "Custom");
    EXPECT_FALSE(step->latex);
    EXPECT_TRUE(step->expression.is_integer(0));

    // All four occurrences of {variable}, including the one glued to "d/d", are replaced, not just
    // the first.
    EXPECT_EQ(described(variable_rule().with_param("variable", "t")),
              "The derivative of t with respect to t is 1.\nd/dt(t) = 1");
}

// With no values set, the description is the raw template, braces included.
TEST(MessageBuilder, PlaceholdersWithoutAValueStayAsWritten) {
    std::string bare = described(variable_rule());
    EXPECT_EQ(bare, "The derivative of {variable} with respect to {variable} is 1.\nd/d{variable}({variable}) = 1");
    // Names must match exactly: "variabl" does not fill {variable}, and unknown names are ignored
    // without error.
    EXPECT_EQ(described(variable_rule().with_param("unused", "q").with_param("variabl", "q")), bare);
}

// Setting the same name twice keeps only the later value, "y", for every occurrence.
TEST(MessageBuilder, ARepeatedParameterKeepsItsLastValue) {
    EXPECT_EQ(described(variable_rule().with_param("variable", "x").with_param("variable", "y")),
              "The derivative of y with respect to y is 1.\nd/dy(y) = 1");
}

// Filling is driven by the braces in the content, not by the placeholder list. The commutator
// template lists nothing, yet {position} is filled while the unset {momentum} stays.
TEST(MessageBuilder, BracesOutsideThePlaceholderListAreFilledToo) {
    auto commutator = [] { return MessageBuilder::new_(NoncommutativeAlgebra, T::Commutator, 1); };
    EXPECT_NE(described(commutator()).find("[{position},{momentum}]"), std::string::npos);
    EXPECT_NE(described(commutator().with_param("position", "x")).find("[x,{momentum}]"), std::string::npos);
}

TEST(MessageBuilder, ValuesAreInsertedLiterally) {
    // Replacement text is never searched for the same placeholder again, and
    // values with braces, backslashes or the empty text go in unchanged.
    EXPECT_EQ(described(variable_rule().with_param("variable", "{variable}")), described(variable_rule()));
    // A backslash, a dollar sign and braces all appear unchanged in the result, so the value is
    // not treated as a replacement pattern.
    EXPECT_EQ(described(MessageBuilder::new_(Calculus, T::ConstantRule, 0).with_param("constant", "\\$1{x}")),
              "The derivative of a constant is zero.\nd/dx(\\$1{x}) = 0");
    // An empty value still replaces the placeholder, leaving "d/dx()".
    EXPECT_EQ(described(MessageBuilder::new_(Calculus, T::ConstantRule, 0).with_param("constant", "")),
              "The derivative of a constant is zero.\nd/dx() = 0");
}

// The builder keeps its own copies of name and value: reassigning both strings after with_param
// leaves the description showing 7.
TEST(MessageBuilder, TextsAreCopied) {
    std::string name = "constant";
    std::string value = "7";
    MessageBuilder builder = MessageBuilder::new_(Calculus, T::ConstantRule, 0).with_param(name, value);
    name = "nothing";
    value = "changed";
    EXPECT_EQ(described(std::move(builder)), "The derivative of a constant is zero.\nd/dx(7) = 0");
}

}  // namespace
}  // namespace zentrope
