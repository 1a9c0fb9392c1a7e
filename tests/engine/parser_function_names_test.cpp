/*
 * Checks the name lookups in function_names. Special-function letters must match exactly. Call
 * identifiers split into a resolved name and an optional index. Wolfram heads go through a table,
 * with a snake-case fallback. Names are joined from a resolved head and a suffix.
 */
#include <gtest/gtest.h>

#include "parser/function_names.hpp"

namespace zentrope {
namespace {

// Lookup uses the whole text and is case-sensitive: "h", "Hermite", "JJ" and the empty text all
// miss, and a miss tests false.
TEST(FunctionNames, SpecialFunctionLettersMatchExactly) {
    EXPECT_EQ(special_function_letter("He"), "hermite_physicist");
    EXPECT_EQ(special_function_letter("H"), "hermite");
    EXPECT_EQ(special_function_letter("La"), "laguerre_associated");
    for (const char* miss : {"h", "Hermite", "j", "JJ", ""}) EXPECT_FALSE(special_function_letter(miss)) << miss;
}

// A nullopt index means nothing was split off, which differs from the empty index that "He_"
// yields.
struct CallCase {
    const char* identifier;
    const char* name;
    std::optional<std::string> index;
};

// A table letter followed by "_" becomes its name plus "_indexed", with everything after the first
// underscore as the index, even "" or "n_m". Other underscored names such as "f_n" or "log_2" stay
// whole. Matching keeps case, so "Sin" passes through unchanged.
TEST(FunctionNames, CallNamesResolveInOrder) {
    for (const auto& [identifier, name, index] :
         {CallCase{"J_n", "bessel_j_indexed", "n"}, CallCase{"J_0", "bessel_j_indexed", "0"},
          CallCase{"He_2", "hermite_physicist_indexed", "2"}, CallCase{"He_", "hermite_physicist_indexed", ""},
          CallCase{"J_n_m", "bessel_j_indexed", "n_m"}, CallCase{"f_n", "f_n", std::nullopt},
          CallCase{"log_2", "log_2", std::nullopt}, CallCase{"asin", "arcsin", std::nullopt},
          CallCase{"conj", "conjugate", std::nullopt}, CallCase{"var", "variance", std::nullopt},
          CallCase{"sin", "sin", std::nullopt}, CallCase{"T", "chebyshev_first", std::nullopt},
          CallCase{"J", "bessel_j", std::nullopt}, CallCase{"Sin", "Sin", std::nullopt},
          CallCase{"f", "f", std::nullopt}}) {
        ResolvedCallName resolved = resolve_call_name(identifier);
        EXPECT_EQ(resolved.name, name) << identifier;
        EXPECT_EQ(resolved.index, index) << identifier;
    }
}

// "StandardDeviation" gives "std", not its snake case, so the table is tried first. Other heads go
// to snake case: each capital after the first gets "_" and is lowered, so "ABC" gives "a_b_c", and
// an underscore already present is kept, so "My_Func" gives "my__func".
TEST(FunctionNames, WolframHeadsUseTheTableThenSnakeCase) {
    struct Case {
        const char* head;
        const char* name;
    };
    for (auto [head, name] : {Case{"StandardDeviation", "std"}, Case{"ArcSinh", "arc_sinh"}, Case{"Log10", "log10"},
                              Case{"J", "j"}, Case{"BesselJ", "bessel_j"}, Case{"MyFunc", "my_func"},
                              Case{"BesselJZero", "bessel_j_zero"}, Case{"ABC", "a_b_c"}, Case{"x2Y", "x2_y"},
                              Case{"My_Func", "my__func"}})
        EXPECT_EQ(resolve_wolfram_head(head), name) << head;
}

// The head is resolved before the suffix is joined, so "J" becomes "bessel_j"; an unlisted head
// such as "f" is kept. Two joins of the same parts must compare equal.
TEST(FunctionNames, IndexedNamesJoinTheResolvedHead) {
    EXPECT_EQ(indexed_function_name("J", "indexed"), "bessel_j_indexed");
    EXPECT_EQ(indexed_function_name("f", "indexed_power"), "f_indexed_power");
    EXPECT_EQ(intern_joined_name("laguerre", "indexed"), intern_joined_name("laguerre", "indexed"));
}

}  // namespace
}  // namespace zentrope
