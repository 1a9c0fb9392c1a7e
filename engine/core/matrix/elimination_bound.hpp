#pragma once
// Elimination over expressions (the exact LU factors, the inverse, the
// characteristic polynomial, the rank, and the QR and Cholesky factors of a
// matrix with symbols) builds every entry from the entries before it, so
// the entries grow with every step.
// They are graphs that share their parts (an entry refers to the rows it
// came from, held once), far smaller than the trees they stand for: what
// bounds the work is their memory, each shared node counted once.  It is
// measured as the steps go, from the first steps on, and what the steps
// left will add is forecast at the growth per entry update since the
// measure before.  When that does not fit in what the process can still
// allocate, the elimination is refused there (Refused, MemoryError at the
// Python edge), naming the work, what its entries take and what they would
// need: early, rather than by running out of memory halfway.
//
// A forecast can fall short (the growth per update grows between two
// measures), so the elimination runs inside the bound (run): when memory
// runs out all the same, what it built is released and the failure is a
// refusal too, naming the work and the step it reached.

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/expression/graph_memory.hpp"
#include "core/guard/refusal.hpp"

namespace zentrope {

// "<work> of a 17 × 17 matrix" (or "of a 3 × 5 matrix"), as the refusals
// of matrix work name it.
std::string matrix_work(std::string_view work, std::uint64_t n);
std::string matrix_work(std::string_view work, std::uint64_t rows, std::uint64_t cols);

// The entries of a table of rows (or of columns), as an elimination bound
// reads them.
inline auto entries_of(const std::vector<ExprList>& rows) {
    return [&rows](auto&& visit) {
        for (const ExprList& row : rows)
            for (const Expression& e : row) visit(e);
    };
}

class EliminationBound {
public:
    // `work` names the elimination in the refusal ("inverse of a 17 × 17
    // matrix") and `steps` its steps ("pivot steps"); `updates[k]` is the
    // number of entry updates step k makes.
    EliminationBound(std::string work, std::string steps, std::vector<double> updates);

    // Runs `eliminate()`, which makes its entries, calls start_from, the
    // steps and after_step after each, and returns what it made (through
    // finish).  The memory its entries take is measured and forecast as it
    // goes; an allocation that fails inside it unwinds it, releasing what
    // it built, and becomes the refusal "<work> needs more for its entries
    // than the <room> this process can still allocate: memory ran out after
    // 2 of 40 pivot steps".
    template <typename Eliminate>
    auto run(Eliminate&& eliminate) -> decltype(eliminate()) {
        try {
            return eliminate();
        } catch (const Refused&) {
            throw;
        } catch (const std::bad_alloc&) {
            refuse_as_run_out();
        }
    }

    // `entries(visit)` calls visit(e) once for each entry the elimination
    // holds, here those it starts from: they must stay alive while it runs,
    // and what it builds is measured on top of them.
    template <typename Entries>
    void start_from(Entries&& entries) {
        entries([&](const Expression& e) { start_.add(e); });
    }

    // After step k, with `entries` as above: throws Refused when what the
    // steps left would add does not fit in the memory the process can still
    // allocate.  Measures are taken when the last one plans (see
    // plan_next_measure).
    template <typename Entries>
    void after_step(std::size_t k, Entries&& entries) {
        steps_done_ = k + 1;
        updates_since_ += updates_[k];
        if (updates_since_ < updates_to_next_measure_ || updates_since_ <= 0) return;
        GraphMemory built(&start_);
        entries([&](const Expression& e) { built.add(e); });
        check_steps_after(k, kAllocatedPerByte * static_cast<double>(built.bytes()),
                          static_cast<double>(built.nodes()));
    }

    // With `entries` the entries of the result: makes the operand lists of
    // the sums and products among them that are not made yet, as reading
    // the result will (its hash needs them), so that running out of memory
    // there is the elimination's too.
    template <typename Entries>
    void finish(Entries&& entries) {
        steps_done_ = updates_.size();
        entries([](const Expression& e) { static_cast<void>(e.structure_hash()); });
    }

private:
    // What the allocator takes for the nodes and lists of a graph that
    // grows, per byte of them: the versions of entries freed along the way
    // leave blocks it cannot reuse for the larger ones that follow (about
    // 1.8 to 2.1 in LU, inverse and characteristic polynomial alike).
    static constexpr double kAllocatedPerByte = 2.0;

    // The growth of the first updates says little about the rest (the
    // steps on a 1 × 1 submatrix, on the first row): the first measure
    // waits for this many, and a small elimination is not measured at all.
    static constexpr double kUpdatesBeforeFirstMeasure = 1024;

    // With what was built measured after step k (`bytes` as allocated, in
    // `nodes`): refuses when the growth per update since the last measure,
    // over the updates of the steps left, does not fit; else plans the next
    // measure.
    void check_steps_after(std::size_t k, double bytes, double nodes);

    // Throws the refusal of an elimination that ran out of memory after
    // steps_done_ steps, once what it built is released.
    [[noreturn]] void refuse_as_run_out();

    std::string work_;
    std::string steps_;
    std::vector<double> updates_;
    GraphMemory start_;  // the entries it started from
    std::size_t steps_done_ = 0;
    double measured_bytes_ = 0;
    double measured_nodes_ = 0;
    double updates_since_ = 0;
    double updates_to_next_measure_ = kUpdatesBeforeFirstMeasure;
};

}  // namespace zentrope
