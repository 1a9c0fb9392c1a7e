// The grammar of every notation the parser accepts: plain ("2*x^2 + 1"),
// LaTeX ("\frac{a}{b}"), Wolfram-language and single Unicode characters, in
// one conflict-free LALR(1) grammar.  Precedence lives in the nonterminal
// levels, loosest first: relations, arrows, sums, products, prefix
// operators, powers, postfix operators, atoms.  No precedence declarations resolve anything.
//
// The %token declarations are not written here: the build prepends them from
// parser/lexer/token_vocabulary.def, so Bison numbers the terminals in the
// lexer's own order (terminal t is Bison symbol t + 3, after $end, error and
// $undefined).
//
// Each rule's action builds the value of its left-hand side.  Sums,
// differences, products, quotients and powers go through the simplifier
// (reduce_actions.hpp), so a parse returns a canonical expression; every other
// construct is a plain node.
//
// To add a construct: write its rules and actions below (a new nonterminal
// gets an %nterm line), list it under Atom if it is a primary form (and under
// NablaOperand if a nabla form may apply to it), and keep
// the grammar conflict-free (%expect 0).  A token whose text an action reads
// goes into the %type line for tokens and into the switch in yylex.

%require "3.8"
%language "c++"
%define api.namespace {zentrope::parsing}
%define api.parser.class {LalrMachine}
%define api.value.type variant
%define api.value.automove
%define api.token.constructor
%define api.token.raw
// Some token names (INFINITY) are C macros: prefix the generated C++ names.
%define api.token.prefix {TOK_}
// Errors are reported by our own code (the epilogue), with the expected
// terminals found by simulating the reductions on the state stack.
%define parse.error custom
// Checks every symbol's value type at run time when assertions are on.
%define parse.assert
%define lr.type lalr
// Reduce only on the exact lookaheads: a default reduction would detect some
// errors later and so change the expected lists.
%define lr.default-reduction accepting
%expect 0
%param {ParseSession& session}

%code requires {
#include "parser/grammar/parse_session.hpp"
}

%code {
#include <utility>

#include "parser/function_names.hpp"
#include "parser/grammar/expected_terminals.hpp"
#include "parser/grammar/reduce_actions.hpp"
#include "parser/lexer/token_vocabulary.hpp"

namespace zentrope::parsing {
LalrMachine::symbol_type yylex(ParseSession& session);
}
}

// The tokens whose text the actions read; yylex hands them their text.
%type <std::string_view> INTEGER FLOAT IDENTIFIER

%nterm <ExprSlot>
    TopExpr RelationExpr ArrowExpr AdditiveExpr MultiplicativeExpr UnaryExpr PowerExpr PostfixExpr Atom
    NablaOperand
    FracExpr AbsValue BraceGroup ConstantAtom GreekLetter FunctionExpr NablaExpr NumberAtom ParenGroup
    IntervalExpr SetExpr SuperscriptDigit DecoratedSymbol
%nterm <ExprList> ArgList ArgListPrefix

%start Input

%%

// Accepting hands the result to the session; nothing else may follow it.
Input
    : TopExpr                                               { session.result = $1; }
    ;

// ---- Upper levels ----

TopExpr
    : RelationExpr
    ;

// Both operands are arrow-level: relations do not chain ("a < b < c" fails).
RelationExpr
    : ArrowExpr
    | ArrowExpr EQUALS ArrowExpr                            { $$ = relation_of($1, RelationType::Equal, $3); }
    | ArrowExpr DOUBLE_EQUALS ArrowExpr                     { $$ = relation_of($1, RelationType::Equal, $3); }
    | ArrowExpr NOT_EQUALS ArrowExpr                        { $$ = relation_of($1, RelationType::NotEqual, $3); }
    | ArrowExpr LESS ArrowExpr                              { $$ = relation_of($1, RelationType::Less, $3); }
    | ArrowExpr LESS_EQUAL ArrowExpr                        { $$ = relation_of($1, RelationType::LessEqual, $3); }
    | ArrowExpr GREATER ArrowExpr                           { $$ = relation_of($1, RelationType::Greater, $3); }
    | ArrowExpr GREATER_EQUAL ArrowExpr                     { $$ = relation_of($1, RelationType::GreaterEqual, $3); }
    | ArrowExpr UNICODE_NOT_EQUAL ArrowExpr                 { $$ = relation_of($1, RelationType::NotEqual, $3); }
    | ArrowExpr UNICODE_LEQ ArrowExpr                       { $$ = relation_of($1, RelationType::LessEqual, $3); }
    | ArrowExpr UNICODE_GEQ ArrowExpr                       { $$ = relation_of($1, RelationType::GreaterEqual, $3); }
    | ArrowExpr UNICODE_EQUIV ArrowExpr                     { $$ = relation_of($1, RelationType::Equal, $3); }
    | ArrowExpr UNICODE_APPROX ArrowExpr                    { $$ = relation_of($1, RelationType::Approximate, $3); }
    | ArrowExpr UNICODE_SIMILAR ArrowExpr                   { $$ = relation_of($1, RelationType::Similar, $3); }
    | ArrowExpr UNICODE_PROPORTIONAL ArrowExpr              { $$ = relation_of($1, RelationType::Proportional, $3); }
    | ArrowExpr UNICODE_CONGRUENT ArrowExpr                 { $$ = relation_of($1, RelationType::Congruent, $3); }
    | ArrowExpr LATEX_NEQ ArrowExpr                         { $$ = relation_of($1, RelationType::NotEqual, $3); }
    | ArrowExpr LATEX_LEQ ArrowExpr                         { $$ = relation_of($1, RelationType::LessEqual, $3); }
    | ArrowExpr LATEX_GEQ ArrowExpr                         { $$ = relation_of($1, RelationType::GreaterEqual, $3); }
    | ArrowExpr LATEX_EQUIV ArrowExpr                       { $$ = relation_of($1, RelationType::Equal, $3); }
    | ArrowExpr LATEX_APPROX ArrowExpr                      { $$ = relation_of($1, RelationType::Approximate, $3); }
    | ArrowExpr LATEX_SIM ArrowExpr                         { $$ = relation_of($1, RelationType::Similar, $3); }
    | ArrowExpr LATEX_PROPTO ArrowExpr                      { $$ = relation_of($1, RelationType::Proportional, $3); }
    ;

ArrowExpr
    : ArrowExpr ARROW AdditiveExpr                          { $$ = call("approaches", $1, $3); }
    | ArrowExpr UNICODE_IMPLIES AdditiveExpr                { $$ = call("approaches", $1, $3); }
    | ArrowExpr LATEX_TO AdditiveExpr                       { $$ = call("approaches", $1, $3); }
    | ArrowExpr LATEX_RIGHTARROW AdditiveExpr               { $$ = call("approaches", $1, $3); }
    | ArrowExpr UNICODE_MAPS_TO AdditiveExpr                { $$ = call("maps_to", $1, $3); }
    | ArrowExpr LATEX_LEFTARROW AdditiveExpr                { $$ = call("left_arrow", $1, $3); }
    | ArrowExpr UNICODE_LEFT_ARROW AdditiveExpr             { $$ = call("left_arrow", $1, $3); }
    | ArrowExpr LATEX_LEFTRIGHTARROW AdditiveExpr           { $$ = call("bidirectional", $1, $3); }
    | ArrowExpr UNICODE_LEFTRIGHTARROW AdditiveExpr         { $$ = call("bidirectional", $1, $3); }
    | AdditiveExpr
    ;

AdditiveExpr
    : AdditiveExpr PLUS MultiplicativeExpr                  { $$ = sum_of($1, $3); }
    | AdditiveExpr MINUS MultiplicativeExpr                 { $$ = difference_of($1, $3); }
    | AdditiveExpr UNICODE_PM MultiplicativeExpr            { $$ = call("plus_minus", $1, $3); }
    | AdditiveExpr LATEX_PM MultiplicativeExpr              { $$ = call("plus_minus", $1, $3); }
    | AdditiveExpr UNICODE_MP MultiplicativeExpr            { $$ = call("minus_plus", $1, $3); }
    | AdditiveExpr LATEX_MP MultiplicativeExpr              { $$ = call("minus_plus", $1, $3); }
    | MultiplicativeExpr
    ;

// Every operator of this level has the same precedence and groups from the
// left: products and quotients through the simplifier, the others as plain
// named nodes.
MultiplicativeExpr
    : UnaryExpr
    | MultiplicativeExpr MULTIPLY UnaryExpr                 { $$ = product_of($1, $3); }
    | MultiplicativeExpr DIVIDE UnaryExpr                   { $$ = quotient_of($1, $3); }
    | MultiplicativeExpr UNICODE_TIMES UnaryExpr            { $$ = product_of($1, $3); }
    | MultiplicativeExpr UNICODE_DIVIDE UnaryExpr           { $$ = quotient_of($1, $3); }
    | MultiplicativeExpr UNICODE_CDOT UnaryExpr             { $$ = product_of($1, $3); }
    | MultiplicativeExpr UNICODE_DOT_OPERATOR UnaryExpr     { $$ = product_of($1, $3); }
    | MultiplicativeExpr UNICODE_AST UnaryExpr              { $$ = product_of($1, $3); }
    | MultiplicativeExpr UNICODE_CIRC UnaryExpr             { $$ = call("compose", $1, $3); }
    | MultiplicativeExpr UNICODE_BULLET UnaryExpr           { $$ = call("dot_product", $1, $3); }
    | MultiplicativeExpr UNICODE_OTIMES UnaryExpr           { $$ = call("tensor_product", $1, $3); }
    | MultiplicativeExpr UNICODE_OPLUS UnaryExpr            { $$ = call("direct_sum", $1, $3); }
    | MultiplicativeExpr UNICODE_OMINUS UnaryExpr           { $$ = call("symmetric_difference", $1, $3); }
    | MultiplicativeExpr UNICODE_OSLASH UnaryExpr           { $$ = call("oslash", $1, $3); }
    | MultiplicativeExpr UNICODE_ODOT UnaryExpr             { $$ = call("odot", $1, $3); }
    | MultiplicativeExpr UNICODE_WEDGE UnaryExpr            { $$ = call("wedge_product", $1, $3); }
    | MultiplicativeExpr UNICODE_VEE UnaryExpr              { $$ = call("join", $1, $3); }
    | MultiplicativeExpr UNICODE_CAP UnaryExpr              { $$ = call("intersection", $1, $3); }
    | MultiplicativeExpr UNICODE_CUP UnaryExpr              { $$ = call("union", $1, $3); }
    | MultiplicativeExpr LATEX_CDOT UnaryExpr               { $$ = product_of($1, $3); }
    | MultiplicativeExpr LATEX_TIMES UnaryExpr              { $$ = product_of($1, $3); }
    | MultiplicativeExpr LATEX_DIV UnaryExpr                { $$ = quotient_of($1, $3); }
    | MultiplicativeExpr LATEX_AST UnaryExpr                { $$ = product_of($1, $3); }
    | MultiplicativeExpr LATEX_STAR UnaryExpr               { $$ = product_of($1, $3); }
    | MultiplicativeExpr LATEX_CIRC UnaryExpr               { $$ = call("compose", $1, $3); }
    | MultiplicativeExpr LATEX_BULLET UnaryExpr             { $$ = call("dot_product", $1, $3); }
    | MultiplicativeExpr LATEX_OTIMES UnaryExpr             { $$ = call("tensor_product", $1, $3); }
    | MultiplicativeExpr LATEX_OSLASH UnaryExpr             { $$ = call("oslash", $1, $3); }
    | MultiplicativeExpr LATEX_ODOT UnaryExpr               { $$ = call("odot", $1, $3); }
    | MultiplicativeExpr LATEX_WEDGE UnaryExpr              { $$ = call("wedge_product", $1, $3); }
    | MultiplicativeExpr LATEX_VEE UnaryExpr                { $$ = call("join", $1, $3); }
    | MultiplicativeExpr LATEX_CAP UnaryExpr                { $$ = call("intersection", $1, $3); }
    | MultiplicativeExpr LATEX_CUP UnaryExpr                { $$ = call("union", $1, $3); }
    | MultiplicativeExpr LATEX_BMOD UnaryExpr               { $$ = call("mod", $1, $3); }
    ;

// A prefix operator applies to the whole power that follows it, as in
// mathematics: "-x^2" is -(x^2) and "-2^2" is -4.  Prefix operators nest.
UnaryExpr
    : MINUS UnaryExpr                                       { $$ = prefix_negation_of($2); }
    | UNICODE_NOT UnaryExpr                                 { $$ = call("not", $2); }
    | LATEX_LNOT UnaryExpr                                  { $$ = call("not", $2); }
    | PowerExpr
    ;

// "^" groups from the right, and its exponent may begin with a prefix
// operator ("a^-b" is a^(-b)).  A superscript character closes the power
// ("x²^3" fails).
PowerExpr
    : PostfixExpr
    | PostfixExpr POWER UnaryExpr                           { $$ = power_of($1, $3); }
    | PostfixExpr SuperscriptDigit                          { $$ = power_of($1, $2); }
    ;

// A factorial takes an atom, once: "-x!" is -(x!), "x!!" the double factorial.
PostfixExpr
    : Atom FACTORIAL FACTORIAL                              { $$ = call("double_factorial", $1); }
    | Atom FACTORIAL                                        { $$ = call("factorial", $1); }
    | Atom
    ;

// ---- Primary forms ----

Atom
    : FracExpr
    | NablaExpr
    | DecoratedSymbol
    | GreekLetter
    | NumberAtom
    | ConstantAtom
    | ParenGroup
    | BraceGroup
    | FunctionExpr
    | AbsValue
    | SetExpr
    | IntervalExpr
    ;

// What a nabla form applies to: an atom, but neither another nabla form
// ("∇ ∇ f" fails) nor a single operand in plain braces.
NablaOperand
    : DecoratedSymbol
    | FracExpr
    | GreekLetter
    | NumberAtom
    | ConstantAtom
    | ParenGroup
    | FunctionExpr
    | AbsValue
    | SetExpr
    | IntervalExpr
    ;

BraceGroup
    : LBRACE TopExpr RBRACE                                 { $$ = $2; }
    ;

FracExpr
    : LATEX_FRAC LBRACE TopExpr RBRACE LBRACE TopExpr RBRACE
                                                            { $$ = quotient_of($3, $6); }
    ;

AbsValue
    : PIPE TopExpr PIPE                                     { $$ = call("abs", $2); }
    ;

// ---- Argument lists: comma-separated, possibly empty, one trailing comma ----

ArgListPrefix
    : TopExpr COMMA                                         { $$ = ExprList{}; $$.push_back($1); }
    | ArgListPrefix TopExpr COMMA                           { $$ = $1; $$.push_back($2); }
    ;

ArgList
    : TopExpr                                               { $$ = ExprList{}; $$.push_back($1); }
    | %empty                                                { $$ = ExprList{}; }
    | ArgListPrefix TopExpr                                 { $$ = $1; $$.push_back($2); }
    | ArgListPrefix                                         { $$ = $1; }
    ;

// ---- Number literals ----

NumberAtom
    : INTEGER                                               { $$ = integer_literal($1); }
    | FLOAT                                                 { $$ = float_literal($1); }
    ;

// ---- Superscript characters ----

SuperscriptDigit
    : SUPER_ZERO                                            { $$ = Expression::integer(0); }
    | SUPER_ONE                                             { $$ = Expression::integer(1); }
    | SUPER_TWO                                             { $$ = Expression::integer(2); }
    | SUPER_THREE                                           { $$ = Expression::integer(3); }
    | SUPER_FOUR                                            { $$ = Expression::integer(4); }
    | SUPER_FIVE                                            { $$ = Expression::integer(5); }
    | SUPER_SIX                                             { $$ = Expression::integer(6); }
    | SUPER_SEVEN                                           { $$ = Expression::integer(7); }
    | SUPER_EIGHT                                           { $$ = Expression::integer(8); }
    | SUPER_NINE                                            { $$ = Expression::integer(9); }
    | SUPER_N                                               { $$ = scalar_symbol("n"); }
    // A scalar symbol named i, not the imaginary unit.
    | SUPER_I                                               { $$ = scalar_symbol("i"); }
    ;

// ---- Identifiers, text and font commands ----

// An identifier followed by a call's opening bracket is a call, not a symbol.
FunctionExpr
    : IDENTIFIER                                            { $$ = identifier_atom($1); }
    | LATEX_TEXT LBRACE IDENTIFIER RBRACE                   { $$ = scalar_symbol($3); }
    | LATEX_TEXT LBRACE IDENTIFIER RBRACE LPAREN ArgList RPAREN
                                                            { $$ = call(std::string($3), $6); }
    | LATEX_MATHCAL LBRACE IDENTIFIER RBRACE                { $$ = scalar_symbol(prefixed_name("mathcal_", $3)); }
    | LATEX_MATHCAL LBRACE IDENTIFIER RBRACE LPAREN ArgList RPAREN
                                                            { $$ = call(prefixed_lowercase_name("mathcal_", $3), $6); }
    | LATEX_MATHBB LBRACE IDENTIFIER RBRACE                 { $$ = scalar_symbol(prefixed_name("mathbb_", $3)); }
    | LATEX_MATHBB LBRACE IDENTIFIER RBRACE LPAREN ArgList RPAREN
                                                            { $$ = call(prefixed_lowercase_name("mathbb_", $3), $6); }
    ;

// Bold, hatted and blackboard-H letters are the only non-scalar symbols that
// text can make; the accents take any expression.
DecoratedSymbol
    : LATEX_MATHBF LBRACE IDENTIFIER RBRACE                 { $$ = typed_symbol($3, SymbolType::Matrix); }
    | LATEX_HAT LBRACE IDENTIFIER RBRACE                    { $$ = typed_symbol($3, SymbolType::Operator); }
    | LATEX_MATHBB LBRACE IDENTIFIER RBRACE LBRACE IDENTIFIER RBRACE
                                                            { $$ = blackboard_pair($3, $6); }
    | LATEX_VEC LBRACE TopExpr RBRACE                       { $$ = call("vector", $3); }
    | LATEX_BAR LBRACE TopExpr RBRACE                       { $$ = call("bar", $3); }
    | LATEX_TILDE LBRACE TopExpr RBRACE                     { $$ = call("tilde", $3); }
    | LATEX_DOT LBRACE TopExpr RBRACE                       { $$ = call("dot", $3); }
    | LATEX_DDOT LBRACE TopExpr RBRACE                      { $$ = call("ddot", $3); }
    | LATEX_OVERLINE LBRACE TopExpr RBRACE                  { $$ = call("conjugate", $3); }
    | LATEX_UNDERLINE LBRACE TopExpr RBRACE                 { $$ = call("underline", $3); }
    ;

// ---- Named constants, blackboard letters, the empty set ----

// The same constant in every notation that has it; a leading minus makes
// "-∞" the constant minus infinity (UnaryExpr), and the Wolfram-language
// names that have no token (GoldenRatio, ...) are read with the identifiers.
ConstantAtom
    : PI                                                    { $$ = Expression::constant(MathConstant::Pi); }
    | UNICODE_PI                                            { $$ = Expression::constant(MathConstant::Pi); }
    | LATEX_PI                                              { $$ = Expression::constant(MathConstant::Pi); }
    | WOLFRAM_PI                                            { $$ = Expression::constant(MathConstant::Pi); }
    | E_CONST                                               { $$ = Expression::constant(MathConstant::E); }
    | UNICODE_E                                             { $$ = Expression::constant(MathConstant::E); }
    | WOLFRAM_E                                             { $$ = Expression::constant(MathConstant::E); }
    | I_CONST                                               { $$ = Expression::constant(MathConstant::I); }
    | UNICODE_IMAGINARY_I                                   { $$ = Expression::constant(MathConstant::I); }
    | WOLFRAM_I                                             { $$ = Expression::constant(MathConstant::I); }
    | INFINITY                                              { $$ = Expression::constant(MathConstant::Infinity); }
    | UNICODE_INFINITY                                      { $$ = Expression::constant(MathConstant::Infinity); }
    | LATEX_INFTY                                           { $$ = Expression::constant(MathConstant::Infinity); }
    | WOLFRAM_INFINITY                                      { $$ = Expression::constant(MathConstant::Infinity); }
    | PHI                                                   { $$ = Expression::constant(MathConstant::GoldenRatio); }
    | GOLDEN_RATIO                                          { $$ = Expression::constant(MathConstant::GoldenRatio); }
    | LATEX_PHI                                             { $$ = Expression::constant(MathConstant::GoldenRatio); }
    | LATEX_VARPHI                                          { $$ = Expression::constant(MathConstant::GoldenRatio); }
    | GAMMA_CONST                                           { $$ = Expression::constant(MathConstant::EulerGamma); }
    | EULER_GAMMA                                           { $$ = Expression::constant(MathConstant::EulerGamma); }
    | UNICODE_EULER_CONST                                   { $$ = Expression::constant(MathConstant::EulerGamma); }
    | LATEX_EULER_GAMMA                                     { $$ = Expression::constant(MathConstant::EulerGamma); }
    // The constant, not the function "undefined" that marks a missing result.
    | UNDEFINED                                             { $$ = Expression::constant(MathConstant::Undefined); }
    // Plain symbols named by the character itself: nothing gives them a set
    // meaning.
    | UNICODE_COMPLEX                                       { $$ = scalar_symbol("ℂ"); }
    | UNICODE_QUATERNION                                    { $$ = scalar_symbol("ℍ"); }
    | UNICODE_NATURAL                                       { $$ = scalar_symbol("ℕ"); }
    | UNICODE_PRIME                                         { $$ = scalar_symbol("ℙ"); }
    | UNICODE_RATIONAL                                      { $$ = scalar_symbol("ℚ"); }
    | UNICODE_REAL                                          { $$ = scalar_symbol("ℝ"); }
    | UNICODE_INTEGER                                       { $$ = scalar_symbol("ℤ"); }
    | UNICODE_EMPTY_SET                                     { $$ = scalar_symbol("∅"); }
    | LATEX_EMPTYSET                                        { $$ = scalar_symbol("∅"); }
    ;

// ---- Greek letters ----

// Scalar symbols named in words.  Where a notation means a constant instead
// ("\gamma", "\phi", "π", "Π") the constant wins, so no text makes a symbol
// named "pi".
GreekLetter
    : UNICODE_ALPHA                                         { $$ = scalar_symbol("alpha"); }
    | LATEX_ALPHA                                           { $$ = scalar_symbol("alpha"); }
    | WOLFRAM_ALPHA                                         { $$ = scalar_symbol("alpha"); }
    | UNICODE_BETA                                          { $$ = scalar_symbol("beta"); }
    | LATEX_BETA                                            { $$ = scalar_symbol("beta"); }
    | WOLFRAM_BETA                                          { $$ = scalar_symbol("beta"); }
    | UNICODE_GAMMA                                         { $$ = scalar_symbol("gamma"); }
    | UNICODE_DELTA                                         { $$ = scalar_symbol("delta"); }
    | LATEX_DELTA                                           { $$ = scalar_symbol("delta"); }
    | WOLFRAM_DELTA                                         { $$ = scalar_symbol("delta"); }
    | UNICODE_EPSILON                                       { $$ = scalar_symbol("epsilon"); }
    | LATEX_EPSILON                                         { $$ = scalar_symbol("epsilon"); }
    | WOLFRAM_EPSILON                                       { $$ = scalar_symbol("epsilon"); }
    | UNICODE_ZETA                                          { $$ = scalar_symbol("zeta"); }
    | LATEX_ZETA                                            { $$ = scalar_symbol("zeta"); }
    | WOLFRAM_ZETA                                          { $$ = scalar_symbol("zeta"); }
    | UNICODE_ETA                                           { $$ = scalar_symbol("eta"); }
    | LATEX_ETA                                             { $$ = scalar_symbol("eta"); }
    | WOLFRAM_ETA                                           { $$ = scalar_symbol("eta"); }
    | UNICODE_THETA                                         { $$ = scalar_symbol("theta"); }
    | LATEX_THETA                                           { $$ = scalar_symbol("theta"); }
    | WOLFRAM_THETA                                         { $$ = scalar_symbol("theta"); }
    | UNICODE_IOTA                                          { $$ = scalar_symbol("iota"); }
    | LATEX_IOTA                                            { $$ = scalar_symbol("iota"); }
    | WOLFRAM_IOTA                                          { $$ = scalar_symbol("iota"); }
    | UNICODE_KAPPA                                         { $$ = scalar_symbol("kappa"); }
    | LATEX_KAPPA                                           { $$ = scalar_symbol("kappa"); }
    | WOLFRAM_KAPPA                                         { $$ = scalar_symbol("kappa"); }
    | UNICODE_LAMBDA                                        { $$ = scalar_symbol("lambda"); }
    | LATEX_LAMBDA                                          { $$ = scalar_symbol("lambda"); }
    | WOLFRAM_LAMBDA                                        { $$ = scalar_symbol("lambda"); }
    | UNICODE_MU                                            { $$ = scalar_symbol("mu"); }
    | LATEX_MU                                              { $$ = scalar_symbol("mu"); }
    | WOLFRAM_MU                                            { $$ = scalar_symbol("mu"); }
    | UNICODE_NU                                            { $$ = scalar_symbol("nu"); }
    | LATEX_NU                                              { $$ = scalar_symbol("nu"); }
    | WOLFRAM_NU                                            { $$ = scalar_symbol("nu"); }
    | UNICODE_XI                                            { $$ = scalar_symbol("xi"); }
    | LATEX_XI                                              { $$ = scalar_symbol("xi"); }
    | WOLFRAM_XI                                            { $$ = scalar_symbol("xi"); }
    | UNICODE_OMICRON                                       { $$ = scalar_symbol("omicron"); }
    | LATEX_OMICRON                                         { $$ = scalar_symbol("omicron"); }
    | WOLFRAM_OMICRON                                       { $$ = scalar_symbol("omicron"); }
    | UNICODE_RHO                                           { $$ = scalar_symbol("rho"); }
    | LATEX_RHO                                             { $$ = scalar_symbol("rho"); }
    | WOLFRAM_RHO                                           { $$ = scalar_symbol("rho"); }
    | UNICODE_SIGMA                                         { $$ = scalar_symbol("sigma"); }
    | LATEX_SIGMA                                           { $$ = scalar_symbol("sigma"); }
    | WOLFRAM_SIGMA                                         { $$ = scalar_symbol("sigma"); }
    | UNICODE_TAU                                           { $$ = scalar_symbol("tau"); }
    | LATEX_TAU                                             { $$ = scalar_symbol("tau"); }
    | WOLFRAM_TAU                                           { $$ = scalar_symbol("tau"); }
    | UNICODE_UPSILON                                       { $$ = scalar_symbol("upsilon"); }
    | LATEX_UPSILON                                         { $$ = scalar_symbol("upsilon"); }
    | WOLFRAM_UPSILON                                       { $$ = scalar_symbol("upsilon"); }
    | UNICODE_PHI                                           { $$ = scalar_symbol("phi"); }
    | UNICODE_CHI                                           { $$ = scalar_symbol("chi"); }
    | LATEX_CHI                                             { $$ = scalar_symbol("chi"); }
    | WOLFRAM_CHI                                           { $$ = scalar_symbol("chi"); }
    | UNICODE_PSI                                           { $$ = scalar_symbol("psi"); }
    | LATEX_PSI                                             { $$ = scalar_symbol("psi"); }
    | WOLFRAM_PSI                                           { $$ = scalar_symbol("psi"); }
    | UNICODE_OMEGA                                         { $$ = scalar_symbol("omega"); }
    | LATEX_OMEGA                                           { $$ = scalar_symbol("omega"); }
    | WOLFRAM_OMEGA                                         { $$ = scalar_symbol("omega"); }
    | UNICODE_GAMMA_UPPER                                   { $$ = scalar_symbol("Gamma"); }
    | UNICODE_DELTA_UPPER                                   { $$ = scalar_symbol("Delta"); }
    | UNICODE_THETA_UPPER                                   { $$ = scalar_symbol("Theta"); }
    | UNICODE_LAMBDA_UPPER                                  { $$ = scalar_symbol("Lambda"); }
    | UNICODE_XI_UPPER                                      { $$ = scalar_symbol("Xi"); }
    | UNICODE_SIGMA_UPPER                                   { $$ = scalar_symbol("Sigma"); }
    | UNICODE_PHI_UPPER                                     { $$ = scalar_symbol("Phi"); }
    | UNICODE_PSI_UPPER                                     { $$ = scalar_symbol("Psi"); }
    | UNICODE_OMEGA_UPPER                                   { $$ = scalar_symbol("Omega"); }
    | UNICODE_PI_UPPER                                      { $$ = Expression::constant(MathConstant::Pi); }
    ;

// ---- Integrals, sums, products and limits ----

// Body, then variable or lower part, then upper part.  The body is a single
// atom and the differential a separate "d"; a sum's lower part stays whole
// (k=1 is the relation k = 1).
FunctionExpr
    : UNICODE_INTEGRAL SUBSCRIPT LBRACE TopExpr RBRACE POWER LBRACE TopExpr RBRACE Atom DIFFERENTIAL IDENTIFIER
                                                            { $$ = call("definite_integral", {$10, scalar_symbol($12), $4, $8}); }
    | LATEX_INT SUBSCRIPT LBRACE TopExpr RBRACE POWER LBRACE TopExpr RBRACE Atom DIFFERENTIAL IDENTIFIER
                                                            { $$ = call("definite_integral", {$10, scalar_symbol($12), $4, $8}); }
    | UNICODE_INTEGRAL Atom DIFFERENTIAL IDENTIFIER         { $$ = call("indefinite_integral", $2, scalar_symbol($4)); }
    | LATEX_INT Atom DIFFERENTIAL IDENTIFIER                { $$ = call("indefinite_integral", $2, scalar_symbol($4)); }
    | UNICODE_CONTOUR_INTEGRAL Atom DIFFERENTIAL IDENTIFIER { $$ = call("contour_integral", $2, scalar_symbol($4)); }
    | LATEX_OINT Atom DIFFERENTIAL IDENTIFIER               { $$ = call("contour_integral", $2, scalar_symbol($4)); }
    | UNICODE_SUMMATION SUBSCRIPT LBRACE TopExpr RBRACE POWER LBRACE TopExpr RBRACE Atom
                                                            { $$ = call("sum", {$10, $4, $8}); }
    | LATEX_SUM SUBSCRIPT LBRACE TopExpr RBRACE POWER LBRACE TopExpr RBRACE Atom
                                                            { $$ = call("sum", {$10, $4, $8}); }
    | UNICODE_PRODUCT SUBSCRIPT LBRACE TopExpr RBRACE POWER LBRACE TopExpr RBRACE Atom
                                                            { $$ = call("product", {$10, $4, $8}); }
    | LATEX_PROD SUBSCRIPT LBRACE TopExpr RBRACE POWER LBRACE TopExpr RBRACE Atom
                                                            { $$ = call("product", {$10, $4, $8}); }
    | LATEX_LIM SUBSCRIPT LBRACE Atom RBRACE Atom           { $$ = call("limit", $6, $4); }
    ;

// ---- Calls headed by a free identifier, and the subscripted forms ----

// The name comes from what was typed (function_names.hpp).  A subscript
// token ("J_") stands apart from its index only when whitespace follows it:
// "J_n(x)" is one identifier, resolved by its underscore.
FunctionExpr
    : BESSEL_J_SUBSCRIPT IDENTIFIER LPAREN ArgList RPAREN   { $$ = indexed_call(indexed_function_name("J", "indexed"), {scalar_symbol($2)}, $4); }
    | BESSEL_Y_SUBSCRIPT IDENTIFIER LPAREN ArgList RPAREN   { $$ = indexed_call(indexed_function_name("Y", "indexed"), {scalar_symbol($2)}, $4); }
    | BESSEL_I_SUBSCRIPT IDENTIFIER LPAREN ArgList RPAREN   { $$ = indexed_call(indexed_function_name("I", "indexed"), {scalar_symbol($2)}, $4); }
    | BESSEL_K_SUBSCRIPT IDENTIFIER LPAREN ArgList RPAREN   { $$ = indexed_call(indexed_function_name("K", "indexed"), {scalar_symbol($2)}, $4); }
    | LEGENDRE_P_SUBSCRIPT IDENTIFIER LPAREN ArgList RPAREN { $$ = indexed_call(indexed_function_name("P", "indexed"), {scalar_symbol($2)}, $4); }
    | LEGENDRE_Q_SUBSCRIPT IDENTIFIER LPAREN ArgList RPAREN { $$ = indexed_call(indexed_function_name("Q", "indexed"), {scalar_symbol($2)}, $4); }
    | HERMITE_SUBSCRIPT IDENTIFIER LPAREN ArgList RPAREN    { $$ = indexed_call(indexed_function_name("H", "indexed"), {scalar_symbol($2)}, $4); }
    | LAGUERRE_SUBSCRIPT IDENTIFIER LPAREN ArgList RPAREN   { $$ = indexed_call(indexed_function_name("L", "indexed"), {scalar_symbol($2)}, $4); }
    | IDENTIFIER SUBSCRIPT LBRACE TopExpr RBRACE POWER LBRACE TopExpr RBRACE LPAREN ArgList RPAREN
                                                            { $$ = indexed_call(indexed_function_name($1, "indexed_power"), {$4, $8}, $11); }
    | IDENTIFIER SUBSCRIPT LBRACE TopExpr RBRACE LPAREN ArgList RPAREN
                                                            { $$ = indexed_call(indexed_function_name($1, "indexed"), {$4}, $7); }
    | IDENTIFIER SUBSCRIPT IDENTIFIER LPAREN ArgList RPAREN { $$ = indexed_call(indexed_function_name($1, "indexed"), {scalar_symbol($3)}, $5); }
    | IDENTIFIER LPAREN ArgList RPAREN                      { $$ = identifier_call($1, $3); }
    | IDENTIFIER LBRACKET ArgList RBRACKET                  { $$ = wolfram_identifier_call($1, $3); }
    | IDENTIFIER DOT IDENTIFIER LPAREN ArgList RPAREN       { $$ = method_call_of($1, $3, $5); }
    ;

// ---- Wolfram heads ----

// Head[args] with a fixed name, whatever the number of arguments.  Only the
// four arithmetic heads simplify; "D" and "Piecewise" stay plain calls.
FunctionExpr
    : WOLFRAM_ABS LBRACKET ArgList RBRACKET                 { $$ = call("abs", $3); }
    | WOLFRAM_COS LBRACKET ArgList RBRACKET                 { $$ = call("cos", $3); }
    | WOLFRAM_EXP LBRACKET ArgList RBRACKET                 { $$ = call("exp", $3); }
    | WOLFRAM_LOG LBRACKET ArgList RBRACKET                 { $$ = wolfram_log($3); }
    | WOLFRAM_SQRT LBRACKET ArgList RBRACKET                { $$ = call("sqrt", $3); }
    | WOLFRAM_PLUS LBRACKET ArgList RBRACKET                { $$ = plus_head($3); }
    | WOLFRAM_TIMES LBRACKET ArgList RBRACKET               { $$ = times_head($3); }
    | WOLFRAM_SUBTRACT LBRACKET ArgList RBRACKET            { $$ = subtract_head($3); }
    | WOLFRAM_DIVIDE LBRACKET ArgList RBRACKET              { $$ = divide_head($3); }
    | WOLFRAM_D LBRACKET ArgList RBRACKET                   { $$ = call("derivative", $3); }
    | WOLFRAM_INTEGRATE LBRACKET ArgList RBRACKET           { $$ = call("integrate", $3); }
    | WOLFRAM_LIMIT LBRACKET ArgList RBRACKET               { $$ = call("limit", $3); }
    | WOLFRAM_SUM LBRACKET ArgList RBRACKET                 { $$ = call("sum", $3); }
    | WOLFRAM_GAMMA LBRACKET ArgList RBRACKET               { $$ = call("gamma", $3); }
    | WOLFRAM_MAX LBRACKET ArgList RBRACKET                 { $$ = call("max", $3); }
    | WOLFRAM_MIN LBRACKET ArgList RBRACKET                 { $$ = call("min", $3); }
    | WOLFRAM_FLOOR LBRACKET ArgList RBRACKET               { $$ = call("floor", $3); }
    | WOLFRAM_CEILING LBRACKET ArgList RBRACKET             { $$ = call("ceiling", $3); }
    | WOLFRAM_ROUND LBRACKET ArgList RBRACKET               { $$ = call("round", $3); }
    | WOLFRAM_SIGN LBRACKET ArgList RBRACKET                { $$ = call("sign", $3); }
    | WOLFRAM_RE LBRACKET ArgList RBRACKET                  { $$ = call("real", $3); }
    | WOLFRAM_IM LBRACKET ArgList RBRACKET                  { $$ = call("imaginary", $3); }
    | WOLFRAM_CONJUGATE LBRACKET ArgList RBRACKET           { $$ = call("conjugate", $3); }
    | WOLFRAM_ARG LBRACKET ArgList RBRACKET                 { $$ = call("arg", $3); }
    | WOLFRAM_MOD LBRACKET ArgList RBRACKET                 { $$ = call("mod", $3); }
    | WOLFRAM_GCD_CAPS LBRACKET ArgList RBRACKET            { $$ = call("gcd", $3); }
    | WOLFRAM_LCM_CAPS LBRACKET ArgList RBRACKET            { $$ = call("lcm", $3); }
    | WOLFRAM_FACTORIAL LBRACKET ArgList RBRACKET           { $$ = call("factorial", $3); }
    | WOLFRAM_BINOMIAL LBRACKET ArgList RBRACKET            { $$ = call("binomial", $3); }
    | WOLFRAM_EULER_PHI LBRACKET ArgList RBRACKET           { $$ = call("euler_phi", $3); }
    | WOLFRAM_MOEBIUS LBRACKET ArgList RBRACKET             { $$ = call("mobius", $3); }
    | WOLFRAM_PRIME_PI LBRACKET ArgList RBRACKET            { $$ = call("prime_pi", $3); }
    | WOLFRAM_DET LBRACKET ArgList RBRACKET                 { $$ = call("determinant", $3); }
    | WOLFRAM_TR LBRACKET ArgList RBRACKET                  { $$ = call("trace", $3); }
    | WOLFRAM_INVERSE LBRACKET ArgList RBRACKET             { $$ = call("inverse", $3); }
    | WOLFRAM_TRANSPOSE LBRACKET ArgList RBRACKET           { $$ = call("transpose", $3); }
    | WOLFRAM_EIGENVALUES LBRACKET ArgList RBRACKET         { $$ = call("eigenvalues", $3); }
    | WOLFRAM_EIGENVECTORS LBRACKET ArgList RBRACKET        { $$ = call("eigenvectors", $3); }
    | WOLFRAM_MATRIX_POWER LBRACKET ArgList RBRACKET        { $$ = call("matrix_power", $3); }
    | WOLFRAM_MATRIX_EXP LBRACKET ArgList RBRACKET          { $$ = call("matrix_exp", $3); }
    | WOLFRAM_NORM LBRACKET ArgList RBRACKET                { $$ = call("norm", $3); }
    | WOLFRAM_CROSS LBRACKET ArgList RBRACKET               { $$ = call("cross", $3); }
    | WOLFRAM_DOT LBRACKET ArgList RBRACKET                 { $$ = call("dot", $3); }
    | WOLFRAM_INNER LBRACKET ArgList RBRACKET               { $$ = call("inner", $3); }
    | WOLFRAM_OUTER LBRACKET ArgList RBRACKET               { $$ = call("outer", $3); }
    | WOLFRAM_KRONECKER LBRACKET ArgList RBRACKET           { $$ = call("kronecker_product", $3); }
    | WOLFRAM_LINEAR_SOLVE LBRACKET ArgList RBRACKET        { $$ = call("linear_solve", $3); }
    | WOLFRAM_LEAST_SQUARES LBRACKET ArgList RBRACKET       { $$ = call("least_squares", $3); }
    | WOLFRAM_QR LBRACKET ArgList RBRACKET                  { $$ = call("qr_decomposition", $3); }
    | WOLFRAM_SVD LBRACKET ArgList RBRACKET                 { $$ = call("svd", $3); }
    | WOLFRAM_LU LBRACKET ArgList RBRACKET                  { $$ = call("lu_decomposition", $3); }
    | WOLFRAM_CHOLESKY LBRACKET ArgList RBRACKET            { $$ = call("cholesky_decomposition", $3); }
    | WOLFRAM_CYCLOTOMIC LBRACKET ArgList RBRACKET          { $$ = call("cyclotomic_polynomial", $3); }
    | WOLFRAM_DISCRIMINANT LBRACKET ArgList RBRACKET        { $$ = call("discriminant", $3); }
    | WOLFRAM_GROEBNER LBRACKET ArgList RBRACKET            { $$ = call("groebner_basis", $3); }
    | WOLFRAM_MINIMAL LBRACKET ArgList RBRACKET             { $$ = call("minimal_polynomial", $3); }
    | WOLFRAM_POLY_GCD LBRACKET ArgList RBRACKET            { $$ = call("polynomial_gcd", $3); }
    | WOLFRAM_RESULTANT LBRACKET ArgList RBRACKET           { $$ = call("resultant", $3); }
    | WOLFRAM_PIECEWISE LBRACKET ArgList RBRACKET           { $$ = call("piecewise", $3); }
    | WOLFRAM_RIEMANN_SIEGEL LBRACKET ArgList RBRACKET      { $$ = call("riemann_siegel_theta", $3); }
    ;

// ---- Inverse-function powers ----

// "\sin^{-1}(x)" is arcsin(x); any other exponent is a power of the
// function: "\sin^{-2}(x)" is sin(x)^(-2).
FunctionExpr
    : LATEX_SIN POWER LBRACE MINUS INTEGER RBRACE LPAREN ArgList RPAREN
                                                            { $$ = inverse_function_power("sin", "arcsin", $5, $8); }
    | LATEX_COS POWER LBRACE MINUS INTEGER RBRACE LPAREN ArgList RPAREN
                                                            { $$ = inverse_function_power("cos", "arccos", $5, $8); }
    | LATEX_TAN POWER LBRACE MINUS INTEGER RBRACE LPAREN ArgList RPAREN
                                                            { $$ = inverse_function_power("tan", "arctan", $5, $8); }
    | LATEX_SEC POWER LBRACE MINUS INTEGER RBRACE LPAREN ArgList RPAREN
                                                            { $$ = inverse_function_power("sec", "arcsec", $5, $8); }
    | LATEX_CSC POWER LBRACE MINUS INTEGER RBRACE LPAREN ArgList RPAREN
                                                            { $$ = inverse_function_power("csc", "arccsc", $5, $8); }
    | LATEX_COT POWER LBRACE MINUS INTEGER RBRACE LPAREN ArgList RPAREN
                                                            { $$ = inverse_function_power("cot", "arccot", $5, $8); }
    | LATEX_SINH POWER LBRACE MINUS INTEGER RBRACE LPAREN ArgList RPAREN
                                                            { $$ = inverse_function_power("sinh", "arcsinh", $5, $8); }
    | LATEX_COSH POWER LBRACE MINUS INTEGER RBRACE LPAREN ArgList RPAREN
                                                            { $$ = inverse_function_power("cosh", "arccosh", $5, $8); }
    | LATEX_TANH POWER LBRACE MINUS INTEGER RBRACE LPAREN ArgList RPAREN
                                                            { $$ = inverse_function_power("tanh", "arctanh", $5, $8); }
    ;

// ---- LaTeX calls, roots, binomials, Greek-letter heads ----

FunctionExpr
    : LATEX_SIN LPAREN ArgList RPAREN                       { $$ = call("sin", $3); }
    | LATEX_COS LPAREN ArgList RPAREN                       { $$ = call("cos", $3); }
    | LATEX_TAN LPAREN ArgList RPAREN                       { $$ = call("tan", $3); }
    | LATEX_SEC LPAREN ArgList RPAREN                       { $$ = call("sec", $3); }
    | LATEX_CSC LPAREN ArgList RPAREN                       { $$ = call("csc", $3); }
    | LATEX_COT LPAREN ArgList RPAREN                       { $$ = call("cot", $3); }
    | LATEX_SINH LPAREN ArgList RPAREN                      { $$ = call("sinh", $3); }
    | LATEX_COSH LPAREN ArgList RPAREN                      { $$ = call("cosh", $3); }
    | LATEX_TANH LPAREN ArgList RPAREN                      { $$ = call("tanh", $3); }
    | LATEX_ARCSIN LPAREN ArgList RPAREN                    { $$ = call("arcsin", $3); }
    | LATEX_ARCCOS LPAREN ArgList RPAREN                    { $$ = call("arccos", $3); }
    | LATEX_ARCTAN LPAREN ArgList RPAREN                    { $$ = call("arctan", $3); }
    | LATEX_LN LPAREN ArgList RPAREN                        { $$ = call("ln", $3); }
    | LATEX_LOG LPAREN ArgList RPAREN                       { $$ = call("log", $3); }
    | LATEX_GCD LPAREN ArgList RPAREN                       { $$ = call("gcd", $3); }
    | LATEX_LCM LPAREN ArgList RPAREN                       { $$ = call("lcm", $3); }
    | LATEX_MAX LPAREN ArgList RPAREN                       { $$ = call("max", $3); }
    | LATEX_MIN LPAREN ArgList RPAREN                       { $$ = call("min", $3); }
    // Only these five take braces.
    | LATEX_SIN LBRACE ArgList RBRACE                       { $$ = call("sin", $3); }
    | LATEX_COS LBRACE ArgList RBRACE                       { $$ = call("cos", $3); }
    | LATEX_TAN LBRACE ArgList RBRACE                       { $$ = call("tan", $3); }
    | LATEX_LN LBRACE ArgList RBRACE                        { $$ = call("ln", $3); }
    | LATEX_LOG LBRACE ArgList RBRACE                       { $$ = call("log", $3); }
    // Roots take one operand and no index.
    | LATEX_SQRT LBRACE TopExpr RBRACE                      { $$ = call("sqrt", $3); }
    | UNICODE_SQRT LPAREN TopExpr RPAREN                    { $$ = call("sqrt", $3); }
    | UNICODE_CBRT LPAREN TopExpr RPAREN                    { $$ = call("cbrt", $3); }
    | UNICODE_FOURTH_ROOT LPAREN TopExpr RPAREN             { $$ = call("fourth_root", $3); }
    // A letter directly before "(" is a number-theoretic or special function;
    // elsewhere it is the letter's symbol or constant.
    | LATEX_GAMMA LPAREN ArgList RPAREN                     { $$ = call("gamma", $3); }
    | LATEX_PSI LPAREN ArgList RPAREN                       { $$ = call("digamma", $3); }
    | LATEX_ZETA LPAREN ArgList RPAREN                      { $$ = call("riemann_zeta", $3); }
    | LATEX_ETA LPAREN ArgList RPAREN                       { $$ = call("eta", $3); }
    | LATEX_PHI LPAREN ArgList RPAREN                       { $$ = call("euler_phi", $3); }
    | UNICODE_PHI LPAREN ArgList RPAREN                     { $$ = call("euler_phi", $3); }
    | LATEX_MU LPAREN ArgList RPAREN                        { $$ = call("mobius", $3); }
    | UNICODE_MU LPAREN ArgList RPAREN                      { $$ = call("mobius", $3); }
    | LATEX_TAU LPAREN ArgList RPAREN                       { $$ = call("ramanujan_tau", $3); }
    | UNICODE_TAU LPAREN ArgList RPAREN                     { $$ = call("ramanujan_tau", $3); }
    | LATEX_LAMBDA LPAREN ArgList RPAREN                    { $$ = call("reduced_totient", $3); }
    | UNICODE_LAMBDA LPAREN ArgList RPAREN                  { $$ = call("reduced_totient", $3); }
    | LATEX_PI LPAREN ArgList RPAREN                        { $$ = call("prime_pi", $3); }
    | UNICODE_PI LPAREN ArgList RPAREN                      { $$ = call("prime_pi", $3); }
    | LATEX_NU LPAREN ArgList RPAREN                        { $$ = call("primenu", $3); }
    | UNICODE_NU LPAREN ArgList RPAREN                      { $$ = call("primenu", $3); }
    | LATEX_DELTA LPAREN ArgList RPAREN                     { $$ = call("dirac_delta", $3); }
    | UNICODE_DELTA LPAREN ArgList RPAREN                   { $$ = call("dirac_delta", $3); }
    // "\choose" is a prefix command here, like "\binom".
    | LATEX_BINOM LBRACE TopExpr RBRACE LBRACE TopExpr RBRACE
                                                            { $$ = call("binomial", $3, $6); }
    | LATEX_CHOOSE LBRACE TopExpr RBRACE LBRACE TopExpr RBRACE
                                                            { $$ = call("binomial", $3, $6); }
    ;

// ---- Nabla forms ----

NablaExpr
    : UNICODE_NABLA POWER LBRACE INTEGER RBRACE NablaOperand
                                                            { $$ = nabla_power($4, $6); }
    | UNICODE_NABLA POWER INTEGER NablaOperand              { $$ = nabla_power($3, $4); }
    | LATEX_NABLA POWER LBRACE INTEGER RBRACE NablaOperand  { $$ = nabla_power($4, $6); }
    | LATEX_NABLA POWER INTEGER NablaOperand                { $$ = nabla_power($3, $4); }
    | UNICODE_NABLA UNICODE_TIMES NablaOperand              { $$ = call("curl", $3); }
    | LATEX_NABLA LATEX_TIMES NablaOperand                  { $$ = call("curl", $3); }
    | UNICODE_NABLA UNICODE_CDOT NablaOperand               { $$ = call("divergence", $3); }
    | UNICODE_NABLA UNICODE_DOT_OPERATOR NablaOperand       { $$ = call("divergence", $3); }
    | LATEX_NABLA LATEX_CDOT NablaOperand                   { $$ = call("divergence", $3); }
    | UNICODE_NABLA NablaOperand                            { $$ = call("gradient", $2); }
    | LATEX_NABLA NablaOperand                              { $$ = call("gradient", $2); }
    ;

// ---- Groups, sets and intervals ----

// A group is the enclosed expression itself; bars and angle brackets wrap it.
// The "\left" forms take the plain brace "{", not "\{".
ParenGroup
    : LPAREN TopExpr RPAREN                                 { $$ = $2; }
    | LATEX_LEFT LPAREN TopExpr LATEX_RIGHT RPAREN          { $$ = $3; }
    | LATEX_LEFT LBRACKET TopExpr LATEX_RIGHT RBRACKET      { $$ = $3; }
    | LATEX_LEFT LBRACE TopExpr LATEX_RIGHT RBRACE          { $$ = $3; }
    | LATEX_LEFT PIPE TopExpr LATEX_RIGHT PIPE              { $$ = call("abs", $3); }
    | UNICODE_LANGLE TopExpr UNICODE_RANGLE                 { $$ = call("inner_product", $2); }
    ;

// Two operands in parentheses or brackets always make an interval; there is
// no tuple or list syntax.  The end points stay as written.
IntervalExpr
    : LBRACKET TopExpr COMMA TopExpr RBRACKET               { $$ = interval_of($2, $4, true, true); }
    | LPAREN TopExpr COMMA TopExpr RPAREN                   { $$ = interval_of($2, $4, false, false); }
    | LBRACKET TopExpr COMMA TopExpr RPAREN                 { $$ = interval_of($2, $4, true, false); }
    | LPAREN TopExpr COMMA TopExpr RBRACKET                 { $$ = interval_of($2, $4, false, true); }
    ;

// Elements in the order written, duplicates kept.  Plain braces need two
// elements or more ("{a}" is the brace group a); "\{ \}" takes any list.
SetExpr
    : LATEX_LBRACE ArgList LATEX_RBRACE                     { $$ = set_of($2); }
    | LBRACE TopExpr COMMA TopExpr RBRACE                   { $$ = build_set_from_list($2, ExprList{}, $4); }
    | LBRACE TopExpr COMMA ArgListPrefix TopExpr RBRACE     { $$ = build_set_from_list($2, $4, $5); }
    ;

%%

namespace zentrope::parsing {

namespace {

// Terminal t of the vocabulary is Bison symbol t + 3 (after $end, error and
// $undefined), because the token declarations come first, in vocabulary order.
constexpr int kFirstTerminalSymbol = LalrMachine::symbol_kind::S_INTEGER;
static_assert(kFirstTerminalSymbol == 3);
static_assert(LalrMachine::symbol_kind::YYNTOKENS == kFirstTerminalSymbol + static_cast<int>(kTerminalCount));

}  // namespace

LalrMachine::symbol_type yylex(ParseSession& session) {
    const LexStep step = session.lexer->next();
    if (std::holds_alternative<EndOfInput>(step)) return LalrMachine::symbol_type(LalrMachine::token::TOK_YYEOF);
    if (const auto* failure = std::get_if<LexFailure>(&step)) {
        session.error = InvalidToken{failure->offset};
        // Bison stops without reporting a syntax error of its own.
        return LalrMachine::symbol_type(LalrMachine::token::TOK_YYerror);
    }
    const Token& token = std::get<Token>(step);
    session.lookahead = token;
    session.last_location = token.end;
    const int symbol = static_cast<int>(*terminal_of_pattern(token.pattern)) + kFirstTerminalSymbol;
    const auto kind = static_cast<LalrMachine::token_kind_type>(symbol);
    switch (symbol) {
        case LalrMachine::symbol_kind::S_INTEGER:
        case LalrMachine::symbol_kind::S_FLOAT:
        case LalrMachine::symbol_kind::S_IDENTIFIER:
            return LalrMachine::symbol_type(kind, token.text);
        default:
            return LalrMachine::symbol_type(kind);
    }
}

// Syntax errors reach report_syntax_error; nothing else calls this.
void LalrMachine::error(const std::string&) {}

void LalrMachine::report_syntax_error(const context& ctx) const {
    // The whole grammar: 419 productions for the notations, the start rule
    // Input and Bison's accept rule (its rule table starts with an unused
    // entry); its 1092 LR(0) item sets, plus the state after Input's TopExpr
    // and Bison's state after the end of input.
    static_assert(sizeof(yyr1_) / sizeof(yyr1_[0]) == 1 + 419 + 2);
    static_assert(sizeof(yydefact_) / sizeof(yydefact_[0]) == 1092 + 2);

    // Bison's compressed tables, decoded the way parse() decodes them.
    struct BisonTables final : AutomatonTables {
        TableAction action(int state, std::size_t terminal) const override {
            const int symbol = static_cast<int>(terminal) + kFirstTerminalSymbol;
            int entry = yypact_[state];
            if (!yy_pact_value_is_default_(entry)) {
                entry += symbol;
                if (0 <= entry && entry <= yylast_ && yycheck_[entry] == symbol) {
                    entry = yytable_[entry];
                    if (entry > 0) return {TableAction::Kind::Shift, entry};
                    if (yy_table_value_is_error_(entry)) return {TableAction::Kind::Error, 0};
                    return {TableAction::Kind::Reduce, -entry};
                }
            }
            const int rule = yydefact_[state];
            if (rule == 0) return {TableAction::Kind::Error, 0};
            return {TableAction::Kind::Reduce, rule};
        }
        std::size_t rule_length(int rule) const override { return static_cast<std::size_t>(yyr2_[rule]); }
        int state_after_reduction(int state, int rule) const override {
            return yy_lr_goto_state_(static_cast<state_type>(state), yyr1_[rule]);
        }
    };

    std::vector<int> states(yystack_.size());
    for (std::size_t depth = 0; depth < states.size(); ++depth)
        states[states.size() - 1 - depth] = yystack_[static_cast<int>(depth)].state;
    std::vector<std::string_view> expected = expected_tokens(BisonTables{}, states);

    if (ctx.token() == symbol_kind::S_YYEOF) {
        session.error = UnrecognizedEof{session.last_location, std::move(expected)};
        return;
    }
    const Token& token = *session.lookahead;
    session.error = UnrecognizedToken{token.start, token.pattern, std::string(token.text), token.end, std::move(expected)};
}

}  // namespace zentrope::parsing
