#pragma once
// The process-wide catalogue of explanation message templates, keyed by a
// category, a message type and a variant number.  Producers do not read it
// directly: they name a template through a MessageBuilder
// ("educational/message_builder.hpp"), which fills in its placeholders.
//
// The registry is built on first use, never at start-up, exactly once also
// when several threads ask at the same moment; afterwards it is only read.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <unordered_map>

namespace zentrope {

// What a template is about.  7 and 8 carry no template.
enum class MessageCategory : std::uint8_t {
    LinearEquation = 0,
    QuadraticEquation = 1,
    SystemEquation = 2,
    PolynomialEquation = 3,
    Algebra = 4,
    Calculus = 5,
    GeneralMath = 6,
    NoncommutativeAlgebra = 9,
    OrdinaryDifferentialEquation = 10,
};

// What role a template plays.  0 to 6 recur across categories; Error only
// explains linear equations; every type from 8 on belongs to one category.
enum class MessageType : std::uint8_t {
    Introduction,
    Strategy,
    Step,
    Calculation,
    Result,
    Verification,
    Insight,
    Error,
    PowerRule,
    ChainRule,
    ProductRule,
    QuotientRule,
    ConstantRule,
    VariableRule,
    ImplicitDifferentiation,
    HigherOrderDerivative,
    IntegrationPowerRule,
    IntegrationConstant,
    USubstitution,
    IntegrationByParts,
    DefiniteIntegral,
    LimitDirectSubstitution,
    LimitIndeterminateForm,
    LHopitalRule,
    LimitLaws,
    OneSidedLimit,
    SummationIntroduction,
    ArithmeticSeries,
    GeometricSeries,
    PowerSum,
    ConvergenceTest,
    ApplyFormula,
    SubstituteValues,
    FinalResult,
    CombineLikeTerms,
    IdentityElement,
    DistributiveProperty,
    FoilMethod,
    BinomialExpansion,
    CommonFactor,
    FactoringByGrouping,
    FactorQuadratic,
    RationalExpression,
    SubstitutionMethod,
    EliminationMethod,
    MatrixMethod,
    RationalRootTheorem,
    SyntheticDivision,
    CompleteFactorization,
    LeftDivision,
    RightDivision,
    NoncommutativeWarning,
    Commutator,
    OrderMatters,
    SeparableOde,
    LinearFirstOrderOde,
    HomogeneousOde,
    ExactOde,
    BernoulliEquation,
    SecondOrderConstantCoefficients,
    CauchyEuler,
    UndeterminedCoefficients,
    VariationOfParameters,
    CharacteristicEquation,
    IntegratingFactor,
    SubstitutionVOverX,
};

struct MessageKey {
    MessageCategory category;
    MessageType message_type;
    // Tells apart several templates of one category and type: 0, 1, 2, ...
    std::uint8_t variant;

    friend bool operator==(const MessageKey&, const MessageKey&) = default;
};

struct MessageKeyHash {
    std::size_t operator()(const MessageKey& key) const noexcept {
        return static_cast<std::size_t>(key.category) << 16 | static_cast<std::size_t>(key.message_type) << 8 |
               key.variant;
    }
};

// A template: all three fields refer to text that lives as long as the process.
struct MessageTemplate {
    // The step title, used unchanged.
    std::string_view title;
    // Lines joined by "\n"; placeholders are names in braces ("{variable}").
    std::string_view content;
    // The placeholder names the content uses, each once.  Documentation
    // only: building a step replaces whatever parameters it is given.
    std::span<const std::string_view> placeholders;
};

using MessageRegistry = std::unordered_map<MessageKey, MessageTemplate, MessageKeyHash>;

// A new registry holding every template of the catalogue.
MessageRegistry init_message_registry();

// The process-wide registry, built by this call when nobody has built it yet
// (a caller arriving while another thread builds it waits).
const MessageRegistry& message_registry();

// Whether message_registry() is ready, so asking for it cannot wait.
bool message_registry_is_built() noexcept;

}  // namespace zentrope
