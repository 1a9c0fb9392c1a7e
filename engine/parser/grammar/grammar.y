// The grammar of every notation the parser accepts: plain ("2*x^2 + 1"),
// LaTeX ("\frac{a}{b}"), Wolfram-language and single Unicode characters, in
// one conflict-free LALR(1) grammar.  Precedence lives in the nonterminal
// levels, loosest first: relations, arrows, sums, products, powers, prefix
// and postfix operators, atoms.  No precedence declarations resolve anything.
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
// gets an %nterm line), list it under Atom if it is a primary form, and keep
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
    TopExpr RelationExpr ArrowExpr AdditiveExpr MultiplicativeExpr PowerExpr UnaryExpr Atom
    FracExpr AbsValue BraceGroup ParenGroup FunctionExpr NumberAtom SuperscriptDigit DecoratedSymbol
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
    : PowerExpr
    | MultiplicativeExpr MULTIPLY PowerExpr                 { $$ = product_of($1, $3); }
    | MultiplicativeExpr DIVIDE PowerExpr                   { $$ = quotient_of($1, $3); }
    | MultiplicativeExpr UNICODE_TIMES PowerExpr            { $$ = product_of($1, $3); }
    | MultiplicativeExpr UNICODE_DIVIDE PowerExpr           { $$ = quotient_of($1, $3); }
    | MultiplicativeExpr UNICODE_CDOT PowerExpr             { $$ = product_of($1, $3); }
    | MultiplicativeExpr UNICODE_DOT_OPERATOR PowerExpr     { $$ = product_of($1, $3); }
    | MultiplicativeExpr UNICODE_AST PowerExpr              { $$ = product_of($1, $3); }
    | MultiplicativeExpr UNICODE_CIRC PowerExpr             { $$ = call("compose", $1, $3); }
    | MultiplicativeExpr UNICODE_BULLET PowerExpr           { $$ = call("dot_product", $1, $3); }
    | MultiplicativeExpr UNICODE_OTIMES PowerExpr           { $$ = call("tensor_product", $1, $3); }
    | MultiplicativeExpr UNICODE_OPLUS PowerExpr            { $$ = call("direct_sum", $1, $3); }
    | MultiplicativeExpr UNICODE_OMINUS PowerExpr           { $$ = call("symmetric_difference", $1, $3); }
    | MultiplicativeExpr UNICODE_OSLASH PowerExpr           { $$ = call("oslash", $1, $3); }
    | MultiplicativeExpr UNICODE_ODOT PowerExpr             { $$ = call("odot", $1, $3); }
    | MultiplicativeExpr UNICODE_WEDGE PowerExpr            { $$ = call("wedge_product", $1, $3); }
    | MultiplicativeExpr UNICODE_VEE PowerExpr              { $$ = call("join", $1, $3); }
    | MultiplicativeExpr UNICODE_CAP PowerExpr              { $$ = call("intersection", $1, $3); }
    | MultiplicativeExpr UNICODE_CUP PowerExpr              { $$ = call("union", $1, $3); }
    | MultiplicativeExpr LATEX_CDOT PowerExpr               { $$ = product_of($1, $3); }
    | MultiplicativeExpr LATEX_TIMES PowerExpr              { $$ = product_of($1, $3); }
    | MultiplicativeExpr LATEX_DIV PowerExpr                { $$ = quotient_of($1, $3); }
    | MultiplicativeExpr LATEX_AST PowerExpr                { $$ = product_of($1, $3); }
    | MultiplicativeExpr LATEX_STAR PowerExpr               { $$ = product_of($1, $3); }
    | MultiplicativeExpr LATEX_CIRC PowerExpr               { $$ = call("compose", $1, $3); }
    | MultiplicativeExpr LATEX_BULLET PowerExpr             { $$ = call("dot_product", $1, $3); }
    | MultiplicativeExpr LATEX_OTIMES PowerExpr             { $$ = call("tensor_product", $1, $3); }
    | MultiplicativeExpr LATEX_OSLASH PowerExpr             { $$ = call("oslash", $1, $3); }
    | MultiplicativeExpr LATEX_ODOT PowerExpr               { $$ = call("odot", $1, $3); }
    | MultiplicativeExpr LATEX_WEDGE PowerExpr              { $$ = call("wedge_product", $1, $3); }
    | MultiplicativeExpr LATEX_VEE PowerExpr                { $$ = call("join", $1, $3); }
    | MultiplicativeExpr LATEX_CAP PowerExpr                { $$ = call("intersection", $1, $3); }
    | MultiplicativeExpr LATEX_CUP PowerExpr                { $$ = call("union", $1, $3); }
    | MultiplicativeExpr LATEX_BMOD PowerExpr               { $$ = call("mod", $1, $3); }
    ;

// "^" groups from the right; its base is a UnaryExpr, so "-a^b" is (-a)^b.
// A superscript character closes the power ("x²^3" fails).
PowerExpr
    : UnaryExpr
    | UnaryExpr POWER PowerExpr                             { $$ = power_of($1, $3); }
    | UnaryExpr SuperscriptDigit                            { $$ = power_of($1, $2); }
    ;

// Prefix operators nest; a postfix factorial takes an atom, once.
UnaryExpr
    : MINUS UnaryExpr                                       { $$ = negation_of($2); }
    | UNICODE_NOT UnaryExpr                                 { $$ = call("not", $2); }
    | LATEX_LNOT UnaryExpr                                  { $$ = call("not", $2); }
    | Atom FACTORIAL FACTORIAL                              { $$ = call("double_factorial", $1); }
    | Atom FACTORIAL                                        { $$ = call("factorial", $1); }
    | Atom
    ;

// ---- Primary forms ----

Atom
    : FracExpr
    | DecoratedSymbol
    | NumberAtom
    | ParenGroup
    | BraceGroup
    | FunctionExpr
    | AbsValue
    ;

BraceGroup
    : LBRACE TopExpr RBRACE                                 { $$ = $2; }
    ;

// A group is the enclosed expression itself.
ParenGroup
    : LPAREN TopExpr RPAREN                                 { $$ = $2; }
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
    : IDENTIFIER                                            { $$ = scalar_symbol($1); }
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
    const LexStep step = session.lexer.next();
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
