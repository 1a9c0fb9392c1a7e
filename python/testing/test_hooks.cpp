/*
 * Builds a fixed sample explanation and one solver result of each SolverResult variant, and hands
 * them to Python as wrapped step objects through _step_fixtures. add_test_hooks registers that
 * function and then the hooks of each other hook file in turn. Because the calls are joined by &&,
 * the first failure stops the rest. Built without ZENTROPE_TEST_HOOKS, add_test_hooks registers
 * nothing and reports success.
 */
#include "testing/test_hooks.hpp"

#ifdef ZENTROPE_TEST_HOOKS

#include <utility>
#include <vector>

#include "educational/message_builder.hpp"
#include "kit/errors.hpp"
#include "kit/owned_ref.hpp"
#include "kit/values.hpp"
#include "steps/step_results.hpp"

namespace zentrope::py {
namespace {

// An explanation as an explained operation would make it: a bare step, a
// step from the message registry, and steps showing expressions (one with a
// rule and LaTeX of its own, which Python does not see).
StepByStepExplanation sample_explanation() {
    // The second step below is built from the message registry, so the registry is set up first.
    ensure_message_registry();
    std::vector<Step> steps;
    // Empty title and text: the bare step.
    steps.push_back(Step::new_("", ""));
    // A registry step for the calculus constant rule, with its "constant" parameter set to 7.
    steps.push_back(*MessageBuilder::new_(MessageCategory::Calculus, MessageType::ConstantRule, 0)
                         .with_param("constant", "7")
                         .build());
    // Carries an expression (x^3 + 7) but no rule or LaTeX.
    Step given = Step::new_("Given Expression", "Differentiate x^3 + 7");
    given.expression = Expression::add({Expression::pow(Expression::symbol("x"), Expression::integer(3)),
                                        Expression::integer(7)});
    steps.push_back(std::move(given));
    // The text spans two lines. This step alone sets rule_applied and latex.
    Step power = Step::new_("Power Rule", "line one\nline two");
    power.rule_applied = "Power Rules";
    power.latex = "3x^{2}";
    power.expression = Expression::mul({Expression::integer(3),
                                        Expression::pow(Expression::symbol("x"), Expression::integer(2))});
    steps.push_back(std::move(power));
    return StepByStepExplanation::new_(std::move(steps));
}

// One solver result of every kind, in the order of SolverResult's variants.
std::vector<SolverResult> sample_results() {
    using R = SolverResult;
    // Shared by both expressions of the Parametric result.
    Expression x = Expression::symbol("x");
    return {
        {R::Single{Expression::integer(3)}},
        {R::Multiple{{Expression::integer(-2), Expression::integer(2)}}},
        {R::NoSolution{}},
        {R::InfiniteSolutions{}},
        {R::Parametric{{Expression::add({x, Expression::integer(1)}), x}}},
        {R::Partial{{*Expression::rational(1, 2)}}},
    };
}

// _step_fixtures() -> (PyStepByStepExplanation, [PySolveWithStepsResult, ...])
PyObject* step_fixtures(PyObject*, PyObject*) {
    return guarded([]() -> PyObject* {
        // Wrapped first, so a failure here returns before any result is built.
        OwnedRef explanation = OwnedRef::steal(wrap_explanation(sample_explanation()));
        if (!explanation) return nullptr;
        std::vector<SolverResult> results = sample_results();
        // Each list element moves its result out of `results` and gets a fresh explanation.
        // Counting the one above, sample_explanation runs seven times.
        OwnedRef solved = OwnedRef::steal(new_list(results.size(), [&](std::size_t i) {
            return wrap_solve_with_steps_result(std::move(results[i]), sample_explanation());
        }));
        if (!solved) return nullptr;
        // PyTuple_Pack takes its own references, so both OwnedRefs can drop theirs when the scope
        // ends.
        return PyTuple_Pack(2, explanation.get(), solved.get());
    });
}

// METH_NOARGS: step_fixtures takes only the module and an unused second argument.
PyMethodDef test_hooks[] = {
    {"_step_fixtures", step_fixtures, METH_NOARGS,
     "Test only: an explanation and one solve result of every kind, built from engine steps."},
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace

// The order fixes which hooks are added before a failure. After the first false, the later groups
// are not added.
bool add_test_hooks(PyObject* module) {
    return PyModule_AddFunctions(module, test_hooks) == 0 && add_pattern_test_hooks(module) &&
           add_solver_test_hooks(module) && add_node_test_hooks(module) &&
           add_groebner_test_hooks(module) && add_series_test_hooks(module) &&
           add_text_test_hooks(module);
}

}  // namespace zentrope::py

#else

namespace zentrope::py {

// Without test hooks there is nothing to add, so registration always succeeds.
bool add_test_hooks(PyObject*) { return true; }

}  // namespace zentrope::py

#endif
