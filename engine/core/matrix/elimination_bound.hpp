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
#include <limits>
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
    // How the elimination makes its entries, which sets how its memory is
    // forecast.
    enum class EntryLife {
        // Remade in place at every step (LU, the inverse, the characteristic
        // polynomial, the rank): an entry grows with every step that remakes
        // it, so the growth per update can rise, and is measured again
        // whenever the graph may have doubled.
        Remade,
        // Made once and kept (the QR and Cholesky factors), each update
        // adding one product to a sum.  A measure walks the whole graph,
        // which here costs about a quarter of the steps that built it, so
        // the measures as the graph doubles come only while it is small, in
        // the first eighth of the updates; later ones come only before the
        // steps may have taken a quarter of the room (the growth per update
        // rises where the sums read grow long: their logs hold every change),
        // and none in the last quarter of the updates, which add a small part
        // of what the entries hold, within what the measure and the room
        // leave uncertain: where they do not fit, memory runs out about as
        // near the end as a refusal would have come.  The logs that the sums
        // keep are measured too.
        Kept,
    };

    // `work` names the elimination in the refusal ("inverse of a 17 × 17
    // matrix") and `steps` its steps ("pivot steps"); `updates[k]` is the
    // number of entry updates step k makes.
    EliminationBound(std::string work, std::string steps, std::vector<double> updates,
                     EntryLife life = EntryLife::Remade);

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
    // check_steps_after).
    template <typename Entries>
    void after_step(std::size_t k, Entries&& entries) {
        steps_done_ = k + 1;
        updates_since_ += updates_[k];
        if (updates_since_ < updates_to_next_measure_ || updates_since_ <= 0) return;
        GraphMemory built(&start_, logs_);
        try {
            entries([&](const Expression& e) { built.add(e); });
        } catch (const Refused&) {
            throw;
        } catch (const std::bad_alloc&) {
            // The measure's own table did not fit: the elimination is at the
            // edge of its room, where its last steps may still fit in what
            // the table leaves, so it runs on, unmeasured, to its end or
            // until memory runs out.
            updates_to_next_measure_ = std::numeric_limits<double>::infinity();
            return;
        }
        check_steps_after(k, allocated_per_byte_ * static_cast<double>(built.bytes()),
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
    // What the allocator takes for the nodes and lists of the entries, per
    // byte of them.  Remade entries leave the versions freed along the way
    // in blocks the allocator cannot reuse for the larger ones that follow
    // (about 1.8 to 2.1 in LU, inverse and characteristic polynomial
    // alike, the logs kept by made lists left to that figure).  Kept
    // entries take 1.45 to 1.5 (block headers and rounding), in QR of full
    // and of band matrices and in Cholesky alike; their figure is set below
    // that, as their first measures may overshoot the growth of the steps
    // after them (a tenth over the first columns of a tridiagonal's QR), so
    // that a forecast refuses only what cannot fit.
    static constexpr double kAllocatedPerRemadeByte = 2.0;
    static constexpr double kAllocatedPerKeptByte = 1.25;

    // The parts of a kept elimination's updates within which its entries
    // are measured as the graph doubles, and measured at all (see EntryLife);
    // one of fewer than eight times kUpdatesBeforeFirstMeasure updates is
    // not measured.
    static constexpr double kDoublingPartOfKeptUpdates = 1.0 / 8;
    static constexpr double kMeasuredPartOfKeptUpdates = 3.0 / 4;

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
    double allocated_per_byte_;
    double all_updates_;
    // The updates within which measures come as the graph doubles, and
    // within which they come at all.
    double doubling_updates_;
    double measured_updates_;
    GraphMemory::Logs logs_;
    GraphMemory start_;  // the entries it started from
    std::size_t steps_done_ = 0;
    double measured_bytes_ = 0;
    double measured_nodes_ = 0;
    double updates_since_ = 0;
    double updates_to_next_measure_ = kUpdatesBeforeFirstMeasure;
};

}  // namespace zentrope
