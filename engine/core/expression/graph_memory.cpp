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

bool GraphMemory::entered(const void* address) const {
    if (seen_.empty()) return false;
    const std::size_t mask = seen_.size() - 1;
    for (std::size_t i = home(address); seen_[i]; i = (i + 1) & mask)
        if (seen_[i] == address) return true;
    return false;
}

void GraphMemory::grow() {
    std::vector<const void*> old = std::move(seen_);
    seen_.assign(old.empty() ? 1024 : 2 * old.size(), nullptr);
    shift_ = 64 - static_cast<unsigned>(__builtin_ctzll(seen_.size()));
    seen_count_ = 0;
    for (const void* address : old)
        if (address) first_visit(address);
}

bool GraphMemory::first_visit(const void* address) {
    if (2 * (seen_count_ + 1) > seen_.size()) grow();
    const std::size_t mask = seen_.size() - 1;
    std::size_t i = home(address);
    for (; seen_[i]; i = (i + 1) & mask)
        if (seen_[i] == address) return false;
    seen_[i] = address;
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
        if ((std::exchange(root, false) || is_shared_node(node)) &&
            ((beneath_ && beneath_->entered(node.identity())) || !first_visit(node.identity())))
            continue;
        ++nodes_;
        if (const Expression::PendingOperands* grown = node.pending_operands()) {
            // A version of a list grown through a log: the log holds what
            // it refers to, for all its versions at once.
            bytes_ = saturating_add(bytes_, sizeof(detail::Node));
            const void* log = grown->log.get();
            if ((!beneath_ || !beneath_->entered(log)) && first_visit(log))
                bytes_ = saturating_add(bytes_, grown->log->held([&](const Expression& operand) {
                    pending_.push_back(&operand);
                }));
            continue;
        }
        bytes_ = saturating_add(bytes_, own_node_bytes(node));
        for_each_child(node, [&](const Expression& child) { pending_.push_back(&child); });
    }
}

}  // namespace zentrope
