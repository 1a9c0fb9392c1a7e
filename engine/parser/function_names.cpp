/*
 * Maps the identifier heading a call to the name of its Function node, using three lookup tables
 * that are built once, on first use, as function-local statics. resolve_call_name first tries the
 * part before the first underscore as a special-function letter, which gives an indexed name and
 * keeps the rest as the index. Otherwise it tries the lower-case aliases, then the bare letters,
 * and falls back to the identifier unchanged. resolve_wolfram_head tries the capitalised table and
 * otherwise converts camel case to snake case.
 */
#include "parser/function_names.hpp"

#include <unordered_map>

namespace zentrope {
namespace {

using NameTable = std::unordered_map<std::string_view, std::string_view>;

const NameTable& special_function_letters() {
    static const NameTable table{
        {"J", "bessel_j"},         {"Y", "bessel_y"},  {"I", "bessel_i"},
        {"K", "bessel_k"},         {"P", "legendre_p"}, {"Q", "legendre_q"},
        {"H", "hermite"},          {"He", "hermite_physicist"},
        {"L", "laguerre"},         {"La", "laguerre_associated"},
        {"T", "chebyshev_first"},  {"U", "chebyshev_second"},
    };
    return table;
}

// Lower-case names written as name(args).  Most map to themselves (kept so
// the table documents the known names); five rename.
const NameTable& function_name_aliases() {
    // The table is built by a lambda so that the self-mapping names can be inserted in a loop and
    // the renames added after them.
    static const NameTable table = [] {
        NameTable t;
        for (std::string_view same :
             {"sin",    "cos",    "tan",    "sec",    "csc",    "cot",    "sinh",   "cosh",    "tanh",
              "sech",   "csch",   "coth",   "arcsin", "arccos", "arctan", "arcsec", "arccsc",  "arccot",
              "ln",     "log",    "log10",  "log2",   "sqrt",   "abs",    "exp",    "sign",    "floor",
              "ceiling", "round", "max",    "min",    "gamma",  "factorial", "real", "imag",   "arg",
              "mean",   "median", "std",    "gcd",    "lcm"})
            t.emplace(same, same);
        // emplace keeps a key that is already present, so each of these renames takes effect only
        // because its key is not in the list above.
        t.emplace("asin", "arcsin");
        t.emplace("acos", "arccos");
        t.emplace("atan", "arctan");
        t.emplace("conj", "conjugate");
        t.emplace("var", "variance");
        return t;
    }();
    return table;
}

const NameTable& wolfram_function_names() {
    static const NameTable table{
        {"Sin", "sin"},
        {"Tan", "tan"},
        {"Sinh", "sinh"},
        {"Cosh", "cosh"},
        {"Tanh", "tanh"},
        {"ArcSin", "arcsin"},
        {"ArcCos", "arccos"},
        {"ArcTan", "arctan"},
        {"BesselJ", "bessel_j"},
        {"BesselY", "bessel_y"},
        {"BesselI", "bessel_i"},
        {"BesselK", "bessel_k"},
        {"LegendreP", "legendre_p"},
        {"LegendreQ", "legendre_q"},
        {"HermiteH", "hermite"},
        {"LaguerreL", "laguerre"},
        {"ChebyshevT", "chebyshev_first"},
        {"ChebyshevU", "chebyshev_second"},
        {"Sec", "sec"},
        {"Csc", "csc"},
        {"Cot", "cot"},
        {"Sech", "sech"},
        {"Csch", "csch"},
        {"Coth", "coth"},
        {"ArcSec", "arcsec"},
        {"ArcCsc", "arccsc"},
        {"ArcCot", "arccot"},
        {"Mean", "mean"},
        {"Median", "median"},
        {"Variance", "variance"},
        {"StandardDeviation", "std"},
    };
    return table;
}

// The view it returns points into a static table, so it stays valid after the call.
std::optional<std::string_view> lookup(const NameTable& table, std::string_view key) {
    auto found = table.find(key);
    if (found == table.end()) return std::nullopt;
    return found->second;
}

}  // namespace

std::optional<std::string_view> special_function_letter(std::string_view name) {
    return lookup(special_function_letters(), name);
}

std::string intern_joined_name(std::string_view head, std::string_view suffix) {
    std::string joined;
    // The extra 1 is for the underscore between the two parts.
    joined.reserve(head.size() + 1 + suffix.size());
    joined.append(head).append("_").append(suffix);
    return joined;
}

std::string camel_to_snake_case(std::string_view head) {
    std::string out;
    out.reserve(head.size() + 4);
    for (char c : head) {
        // Only ASCII upper-case letters are split off; every other byte, underscores and digits
        // included, is copied as it is.
        if (c >= 'A' && c <= 'Z') {
            if (!out.empty()) out += '_';
            out += static_cast<char>(c - 'A' + 'a');
        } else {
            out += c;
        }
    }
    return out;
}

ResolvedCallName resolve_call_name(std::string_view identifier) {
    // Only the text before the first underscore is tried as a letter. "J_n" gives name
    // "bessel_j_indexed" and index "n", and "He_2" gives "hermite_physicist_indexed" and "2".
    // "x_1" has the prefix "x", which is not a letter, so it falls through to the other lookups.
    // "J_" gives an empty index.
    if (auto underscore = identifier.find('_'); underscore != std::string_view::npos) {
        if (auto special = special_function_letter(identifier.substr(0, underscore)))
            return {intern_joined_name(*special, "indexed"), std::string(identifier.substr(underscore + 1))};
    }
    if (auto alias = lookup(function_name_aliases(), identifier)) return {std::string(*alias), std::nullopt};
    // A bare letter such as "J" gives "bessel_j" with no index.
    if (auto special = special_function_letter(identifier)) return {std::string(*special), std::nullopt};
    return {std::string(identifier), std::nullopt};
}

std::string resolve_wolfram_head(std::string_view identifier) {
    // The table comes first because camel-case conversion alone would turn "ArcSin" into "arc_sin"
    // and "StandardDeviation" into "standard_deviation", not "arcsin" and "std".
    if (auto known = lookup(wolfram_function_names(), identifier)) return std::string(*known);
    return camel_to_snake_case(identifier);
}

std::string indexed_function_name(std::string_view identifier, std::string_view suffix) {
    // An identifier that is not a letter is joined as it stands, so "f" with "indexed" gives
    // "f_indexed".
    return intern_joined_name(special_function_letter(identifier).value_or(identifier), suffix);
}

}  // namespace zentrope
