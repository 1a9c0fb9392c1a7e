// Function identity: every name of the library finds its own id, and no
// other text finds one.

#include <gtest/gtest.h>

#include <string>

#include "functions/real_kernels.hpp"
#include "functions/registry/function_id.hpp"
#include "functions/registry/function_registry.hpp"
#include "parser/parser.hpp"

namespace zentrope {
namespace {

TEST(FunctionId, EveryNameFindsItsOwnId) {
    for (std::size_t i = 1; i < kFunctionIdCount; ++i) {
        const auto id = static_cast<FunctionId>(i);
        EXPECT_EQ(function_id(function_name(id)), id) << function_name(id);
    }
}

TEST(FunctionId, NamesTheLibraryDoesNotKnowHaveNone) {
    const std::string long_name(300, 's');
    for (std::string_view name : {"", "f", "s", "si", "sinx", "sun", "Sin", "SIN", " sin", "sin ", "arcsinh",
                                  "chebyshev_secon", "chebyshev_seconds", "_sin", "1", "\xE2\x88\x9E", "log_10"})
        EXPECT_EQ(function_id(name), FunctionId::None) << name;
    EXPECT_EQ(function_id(std::string_view("sin\0", 4)), FunctionId::None);
    EXPECT_EQ(function_id(long_name), FunctionId::None);
}

// The registry and the real kernels name no function the passes could not
// ask about.
TEST(FunctionId, TheRegistryAndTheKernelsNameOnlyKnownFunctions) {
    for (const auto& [name, record] : build_function_registry())
        EXPECT_NE(function_id(name), FunctionId::None) << name;
    for (const RealKernel& kernel : real_kernels()) EXPECT_NE(function_id(kernel.name), FunctionId::None) << kernel.name;
}

TEST(FunctionId, CallsAreRecognisedByTheirName) {
    const Expression x = Expression::symbol("x");
    const Expression sine = Expression::function("sin", {x});
    EXPECT_EQ(function_id_of(sine), FunctionId::Sin);
    EXPECT_TRUE(is_call(sine, FunctionId::Sin));
    EXPECT_FALSE(is_call(sine, FunctionId::Sinh));
    EXPECT_FALSE(is_call(Expression::function("asin", {x}), FunctionId::Arcsin));
    EXPECT_EQ(function_id_of(x), FunctionId::None);
    EXPECT_EQ(function_id_of(Expression::function("f", {x})), FunctionId::None);
}

// A call keeps the id of its name from the moment it is built, whatever
// builds it: the raw constructor, the simplifier rebuilding it with new
// arguments, the parser renaming it.
TEST(FunctionId, EveryCallCarriesTheIdOfItsName) {
    const Expression x = Expression::symbol("x");
    for (std::size_t i = 1; i < kFunctionIdCount; ++i) {
        const auto id = static_cast<FunctionId>(i);
        EXPECT_EQ(Expression::function(std::string(function_name(id)), {x}).function_id(), id) << function_name(id);
    }
    for (std::string_view name : {"f", "Sin", "arcsinh", ""})
        EXPECT_EQ(Expression::function(std::string(name), {x}).function_id(), FunctionId::None) << name;
    for (const Expression& other : {x, Expression::integer(2), Expression::add({x, Expression::integer(1)})})
        EXPECT_EQ(other.function_id(), FunctionId::None);
    const Expression rebuilt = Expression::function("cos", {Expression::add({x, x})}).simplify();
    EXPECT_EQ(rebuilt.function_id(), FunctionId::Cos);
    const Expression renamed = std::get<Expression>(Parser::parse("asin(x)", ParserConfig{true}));
    EXPECT_EQ(renamed.function_id(), FunctionId::Arcsin);
}

}  // namespace
}  // namespace zentrope
