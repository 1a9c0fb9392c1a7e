#pragma once
// The size of a rendering, known before it is written.  A tree that shares
// subtrees can stand for a text far larger than memory (the determinant of
// a 16 × 16 matrix of symbols is a small graph whose text takes gigabytes),
// so the formatters (text_too_large, formatter/formatting_error.hpp), the
// plain display and the symbolic determinant measure first, in time linear
// in the graph, and refuse a text that cannot be held.  The structural text
// has its own measure, beside its writer (structural_text.hpp).
//
// Every kind of node is measured as its writers write it: the children they
// write (a scalar matrix its value at every place of the diagonal, a LaTeX
// call only the arguments its form shows) and at least the bytes they add.

#include <cstddef>
#include <cstdint>

#include "core/expression/rendering_limits.hpp"
#include "core/expression/shared_nodes.hpp"

namespace zentrope {

// How many arguments of a call a notation writes, first ones first.  The
// LaTeX formatter knows which calls leave arguments out (\sqrt{x}, |x|);
// without it, only the first argument of a call counts in LaTeX.
using CallArgumentsWritten = std::size_t (*)(const Expression& call);

// A lower bound on the bytes of the rendering of `e` in `format` (LaTeX,
// Wolfram or Simple): what its numbers, names and separators write, every
// shared subtree counted in each place it holds.  Lists that the format
// refuses for their length (sums of more than kFormattingTermLimit terms,
// matrices of more places) count nothing: they are never written.
std::uint64_t least_text_size(const Expression& e, OutputFormat format,
                              CallArgumentsWritten latex_call_arguments = nullptr);

// least_text_size of several expressions that share nodes, each shared
// node measured once over all of them.
class TextSizer {
public:
    explicit TextSizer(OutputFormat format, CallArgumentsWritten latex_call_arguments = nullptr)
        : format_(format), latex_call_arguments_(latex_call_arguments) {}
    std::uint64_t least_size(const Expression& e);

private:
    OutputFormat format_;
    CallArgumentsWritten latex_call_arguments_;
    SharedNodeMemo<std::uint64_t> sizes_;
};

// The same for the plain display (display.hpp), which writes every child and
// has no limit of its own.
std::uint64_t least_display_size(const Expression& e);

}  // namespace zentrope
