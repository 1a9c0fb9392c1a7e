#include "core/expression/graph_memory.hpp"

#include <utility>

#include "core/expression/operand_log.hpp"
#include "core/expression/shared_nodes.hpp"
#include "core/expression/tree_size.hpp"
#include "core/guard/stop_request.hpp"

namespace zentrope {
namespace {

std::uint64_t limb_bytes(const mpz_class& value) { return mpz_size(value.get_mpz_t()) * sizeof(mp_limb_t); }

std::uint64_t number_bytes(const Number& n) {
    switch (n.kind()) {
        case Number::Kind::BigInteger: return limb_bytes(n.as_big_integer());
        case Number::Kind::Rational: return limb_bytes(n.as_rational().numer) + limb_bytes(n.as_rational().denom);
        default: return 0;
    }
}

// The bytes of one node: the node, its handles to its children and the
// digits of a big number.  Its children are not counted.
std::uint64_t own_node_bytes(const Expression& e) {
    std::uint64_t bytes = sizeof(detail::Node);
    if (e.is_number()) return bytes + number_bytes(e.as_number());
    for_each_child(e, [&](const Expression&) { bytes += sizeof(Expression); });
    return bytes;
}

}  // namespace

std::size_t GraphMemory::home(const void* address) const {
    // Fibonacci hashing of the address (nodes are 16-byte aligned).
    return static_cast<std::size_t>(((reinterpret_cast<std::uintptr_t>(address) >> 4) * 0x9E3779B97F4A7C15ull) >>
                                    shift_);
}

std::size_t GraphMemory::slot_of(const void* address) const {
    const std::size_t mask = seen_.size() - 1;
    std::size_t i = home(address);
    while (seen_[i] && seen_[i] != address) i = (i + 1) & mask;
    return i;
}

bool GraphMemory::entered(const void* address) const {
    return !seen_.empty() && seen_[slot_of(address)] == address;
}

void GraphMemory::grow() {
    std::vector<const void*> old = std::move(seen_);
    seen_.assign(old.empty() ? 1024 : 2 * old.size(), nullptr);
    shift_ = 64 - static_cast<unsigned>(__builtin_ctzll(seen_.size()));
    for (const void* address : old)
        if (address) seen_[slot_of(address)] = address;
}

bool GraphMemory::first_visit(const void* address) {
    if (2 * (seen_count_ + 1) > seen_.size()) grow();
    const std::size_t slot = slot_of(address);
    // This table first: most lookups are of shared nodes met again.
    if (seen_[slot] == address || (beneath_ && beneath_->entered(address))) return false;
    seen_[slot] = address;
    ++seen_count_;
    return true;
}

void GraphMemory::add(const Expression& e) {
    pending_.push_back(&e);
    // A node is recorded when other handles may reach it: the root, which
    // the caller holds, and any node held more than once.
    bool root = true;
    while (!pending_.empty()) {
        poll_stop_request();
        const Expression& node = *pending_.back();
        pending_.pop_back();
        if ((std::exchange(root, false) || is_shared_node(node)) && !first_visit(node.identity())) continue;
        ++nodes_;
        if (const Expression::PendingOperands* grown = node.pending_operands()) {
            // A version of a list grown through a log: the log holds what
            // it refers to, for all its versions at once.
            bytes_ = saturating_add(bytes_, sizeof(detail::Node));
            add_log(*grown->log);
            continue;
        }
        bytes_ = saturating_add(bytes_, own_node_bytes(node));
        for_each_child(node, [&](const Expression& child) { pending_.push_back(&child); });
        if (logs_ == Logs::AllKept)
            if (OperandLog* kept = node.kept_operand_log()) add_log(*kept);
    }
}

void GraphMemory::add_log(OperandLog& log) {
    if (first_visit(&log))
        bytes_ = saturating_add(bytes_, log.held([&](const Expression& operand) { pending_.push_back(&operand); }));
}

}  // namespace zentrope
