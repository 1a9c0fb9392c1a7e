#pragma once
// The memory a graph of expressions holds.  A copy of an expression is a
// pointer copy, so a result can refer to one node from many places (every
// entry of an elimination refers to the rows before it): what it holds is
// its distinct nodes, each counted once, however large the tree it stands
// for.  Measured in time linear in the graph.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/expression/expression.hpp"

namespace zentrope {

// The memory of the nodes of several expressions together, a node they
// share counted once.  The expressions must outlive the measure.
class GraphMemory {
public:
    // The change logs a measure counts.  A version of a sum or product grown
    // through a log reaches its operands through the log until its operand
    // list is made, and keeps the log after that, for readers that took it
    // before (see Expression::grown_list).
    enum class Logs {
        OfPendingVersions,  // the logs of versions whose lists are not made
        AllKept,            // and those that versions with lists keep
    };

    // Nodes that `beneath` counted are neither counted nor entered here: a
    // measure of what was built on top of a graph measured before, which
    // must outlive this one and still hold those nodes.
    explicit GraphMemory(const GraphMemory* beneath = nullptr, Logs logs = Logs::OfPendingVersions)
        : beneath_(beneath), logs_(logs) {}

    // Counts the nodes of `e` that no expression added before holds.  Makes
    // no operand list that is not made yet (see operand_log.hpp).
    void add(const Expression& e);
    std::uint64_t bytes() const { return bytes_; }
    // The distinct nodes counted: the work of the measure.
    std::uint64_t nodes() const { return nodes_; }

private:
    // Whether the node (or operand log) at `address` was entered neither
    // here nor beneath; records it here.
    bool first_visit(const void* address);
    bool entered(const void* address) const;
    std::size_t home(const void* address) const;
    // The slot that holds `address`, or the empty one where it would go.
    std::size_t slot_of(const void* address) const;
    void grow();

    // Counts the log at `log` (its own tables and what it holds) when no
    // measure entered it before.
    void add_log(OperandLog& log);

    const GraphMemory* beneath_;
    Logs logs_;
    // The roots, shared nodes and logs entered: an open-addressing table of
    // addresses (any other node is held once, so it is reached once,
    // through its one holder, and is not recorded).
    std::vector<const void*> seen_;
    std::size_t seen_count_ = 0;
    unsigned shift_ = 64;
    std::vector<const Expression*> pending_;
    std::uint64_t bytes_ = 0;
    std::uint64_t nodes_ = 0;
};

}  // namespace zentrope
