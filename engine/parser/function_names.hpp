#pragma once
// How the parser names the Function nodes of calls headed by a free
// identifier: name(args), Name[args] and the subscripted forms.  Identifiers
// are ASCII (a letter, then letters, digits and underscores).

#include <optional>
#include <string>
#include <string_view>

namespace zentrope {

// The special function or orthogonal polynomial a one- or two-letter name
// stands for ("J" -> "bessel_j", "He" -> "hermite_physicist"); exact match.
std::optional<std::string_view> special_function_letter(std::string_view name);

// head + "_" + suffix ("bessel_j" + "indexed" -> "bessel_j_indexed").
std::string intern_joined_name(std::string_view head, std::string_view suffix);

// "BesselJZero" -> "bessel_j_zero", "ABC" -> "a_b_c", "My_Func" -> "my__func".
std::string camel_to_snake_case(std::string_view head);

struct ResolvedCallName {
    std::string name;
    // Only for an indexed special function (J_n): the index, used as the
    // name of the symbol that becomes the first argument.
    std::optional<std::string> index;
};

// The Function name for identifier(args).
ResolvedCallName resolve_call_name(std::string_view identifier);
// The Function name for identifier[args].
std::string resolve_wolfram_head(std::string_view identifier);
// The special-function name for the identifier (or the identifier itself),
// joined with the suffix ("indexed", "indexed_power").
std::string indexed_function_name(std::string_view identifier, std::string_view suffix);

}  // namespace zentrope
