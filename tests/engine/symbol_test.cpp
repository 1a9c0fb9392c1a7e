/*
 * Checks that Symbol::new_ gives equal names one shared storage, kept byte for byte, and recorded
 * in the symbol cache. The exceptions are "x", "y" and "z", which leave the cache size unchanged.
 * A Matrix-typed "x" takes its name from the cache and compares unequal to the plain one.
 */
#include <gtest/gtest.h>

#include "test_support.hpp"

namespace zentrope {
namespace {

TEST(SymbolInterning, EqualNamesShareOneStorage) {
    Symbol a = Symbol::new_("t_interned");
    Symbol b = Symbol::new_("t_interned");
    EXPECT_EQ(a.name.get(), b.name.get());
    EXPECT_EQ(a, b);
    EXPECT_TRUE(symbol_cache_contains("t_interned"));
}

TEST(SymbolInterning, XYZAreServedWithoutTheTable) {
    std::size_t before = symbol_cache_size();
    for (const char* name : {"x", "y", "z"}) {
        Symbol a = Symbol::new_(name);
        Symbol b = Symbol::new_(name);
        EXPECT_EQ(a.name.get(), b.name.get()) << name;
    }
    EXPECT_EQ(symbol_cache_size(), before);
    // A typed symbol takes its name from the table, and differs by type.
    Symbol matrix_x = Symbol::typed("x", SymbolType::Matrix);
    EXPECT_TRUE(symbol_cache_contains("x"));
    EXPECT_NE(matrix_x.name.get(), Symbol::new_("x").name.get());
    EXPECT_FALSE(matrix_x == Symbol::new_("x"));
    // new_ yields a Scalar symbol whose name is the interned pointer for that text.
    EXPECT_TRUE((Symbol::new_("x") == Symbol{intern_symbol_name("x"), SymbolType::Scalar}));
}

TEST(SymbolInterning, NamesAreKeptByteForByte) {
    EXPECT_NE(Symbol::new_("Q").name.get(), Symbol::new_("q").name.get());
    EXPECT_EQ(Symbol::new_("").text(), "");
    EXPECT_EQ(Symbol::new_("α").text(), "α");
    EXPECT_EQ(Symbol::new_(std::string_view("a\0b", 3)).text().size(), 3u);
    // The hashes agree because new_ makes a Scalar symbol, as the equality with a Scalar-typed
    // symbol above shows.
    EXPECT_EQ(SymbolHash{}(Symbol::new_("α")), SymbolHash{}(Symbol::typed("α", SymbolType::Scalar)));
}

}  // namespace
}  // namespace zentrope
