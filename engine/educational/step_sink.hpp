#pragma once
// Where an explained operation puts its steps: into a list, or nowhere.
//
// A producer hands the sink a function that makes the step, and the sink
// calls it only when it keeps steps.  So an operation run for its result
// alone, with the null sink, formats no text and builds no step:
//
//     steps.add([&] { return Step::new_("Solution", x + " = " + fmt_display(s)); });
//
// The function returns a Step, an optional Step (nothing adds nothing) or a
// MessageBuilder, which is built here (a key without a template adds
// nothing).  Work that serves the explanation alone is guarded by
// keeps_steps().

#include <optional>
#include <utility>
#include <vector>

#include "educational/message_builder.hpp"
#include "educational/step.hpp"

namespace zentrope {

class StepSink {
public:
    // Keeps nothing.
    static StepSink null() { return StepSink(nullptr); }
    // Appends to `steps`, which must outlive the sink.
    static StepSink into(std::vector<Step>& steps) { return StepSink(&steps); }

    bool keeps_steps() const { return steps_ != nullptr; }

    template <class MakeStep>
    void add(MakeStep&& make) {
        if (steps_) push(std::forward<MakeStep>(make)());
    }

private:
    explicit StepSink(std::vector<Step>* steps) : steps_(steps) {}

    void push(Step step) { steps_->push_back(std::move(step)); }
    void push(std::optional<Step> step) {
        if (step) steps_->push_back(std::move(*step));
    }
    void push(MessageBuilder builder) { push(std::move(builder).build()); }

    std::vector<Step>* steps_;
};

}  // namespace zentrope
