// The read-only classes PyStep, PyStepByStepExplanation and
// PySolveWithStepsResult.  None has a constructor, a setter, or an equality,
// hash or repr of its own.  Every attribute read builds new objects from
// the owner's record, so changing what a read returned never changes the owner.

#include "expression/py_expression.hpp"
#include "kit/class_cell.hpp"
#include "kit/record_object.hpp"
#include "kit/values.hpp"
#include "steps/step_results.hpp"

namespace zentrope::py {
namespace {

// Py_TPFLAGS_DISALLOW_INSTANTIATION makes calling any of these classes raise TypeError, so objects
// come only from the wrap_ functions; Py_TPFLAGS_IMMUTABLETYPE stops attributes being set on the
// class itself, and leaving out Py_TPFLAGS_BASETYPE keeps Python code from subclassing them.
constexpr unsigned long kReadOnlyClassFlags =
    Py_TPFLAGS_DEFAULT | Py_TPFLAGS_DISALLOW_INSTANTIATION | Py_TPFLAGS_IMMUTABLETYPE;

using StepObject = RecordObject<StepRecord>;
using ExplanationObject = RecordObject<std::vector<StepRecord>>;
using SolveResultObject = RecordObject<SolveWithStepsRecord>;

// ---- PyStep ----

template <std::string StepRecord::*Field>
PyObject* step_text(PyObject* self, void*) {
    // One getter per string field, chosen by the member pointer, so title, description, before and
    // after share this body; each read returns a new str built from the record's text.
    return read_record<StepRecord>(self, [](const StepRecord& step) { return new_str(step.*Field); });
}

// Returns None when the record has no expression, otherwise a fresh PyExpression wrapping it;
// Py_NewRef gives the caller its own reference to None, as a getter must.
PyObject* step_expression(PyObject* self, void*) {
    return read_record<StepRecord>(self, [](const StepRecord& step) {
        return step.expression ? wrap_expression(*step.expression) : Py_NewRef(Py_None);
    });
}

// No setters are given, so assigning to any of these attributes raises AttributeError; the
// all-null entry ends the table.
PyGetSetDef step_attributes[] = {
    {"title", step_text<&StepRecord::title>, nullptr, "The step's heading, a str such as \"Power Rule\"", nullptr},
    {"description", step_text<&StepRecord::description>, nullptr, "What the step does, a str", nullptr},
    {"before", step_text<&StepRecord::before>, nullptr, "The plain text of expression, a str", nullptr},
    {"after", step_text<&StepRecord::after>, nullptr, "Always the empty str", nullptr},
    {"expression", step_expression, nullptr,
     "The expression the step shows, a PyExpression (0 where it shows none of its own)", nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// Only dealloc and the getters are set, so equality, hashing and repr fall back to the object
// defaults, which go by identity.
PyType_Slot step_slots[] = {
    {Py_tp_doc, const_cast<char*>("One step of an explanation, read-only\n\n"
                                  "title and description say what the step does; expression is what it\n"
                                  "shows and before that expression's plain text; after is always empty.\n"
                                  "The explained methods of PyExpression make steps: calling the class\n"
                                  "raises TypeError.")},
    {Py_tp_dealloc, reinterpret_cast<void*>(record_object_dealloc<StepRecord>)},
    {Py_tp_getset, step_attributes},
    {0, nullptr},
};

// The instance size is that of the record object holding a StepRecord, and the item size 0 makes
// instances fixed-size.
PyType_Spec step_spec = {"builtins.PyStep", sizeof(StepObject), 0, kReadOnlyClassFlags, step_slots};
ClassCell step_cell(step_spec);

// Each call gives a separate PyStep over the record passed in, so two reads of the same step never
// share an object.
PyObject* wrap_step(const StepRecord& record) { return new_record_object(step_cell.existing(), record); }

// A new list with one PyStep per record, in the records' order; an empty vector gives an empty
// list.
PyObject* step_list(const std::vector<StepRecord>& steps) {
    return new_list(steps.size(), [&](std::size_t i) { return wrap_step(steps[i]); });
}

// ---- PyStepByStepExplanation ----

PyObject* explanation_steps(PyObject* self, void*) {
    // The record of this class is the vector itself, so step_list is passed directly as the
    // reader.
    return read_record<std::vector<StepRecord>>(self, step_list);
}

PyGetSetDef explanation_attributes[] = {
    {"steps", explanation_steps, nullptr, "The steps in order, a new list of PyStep at each read", nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

PyType_Slot explanation_slots[] = {
    {Py_tp_doc, const_cast<char*>("The steps of an explained operation, read-only\n\n"
                                  "PyExpression.explain_simplification() and derivative_with_steps() return\n"
                                  "one; steps is the list of PyStep in order.  Calling the class raises\n"
                                  "TypeError.")},
    {Py_tp_dealloc, reinterpret_cast<void*>(record_object_dealloc<std::vector<StepRecord>>)},
    {Py_tp_getset, explanation_attributes},
    {0, nullptr},
};

PyType_Spec explanation_spec = {"builtins.PyStepByStepExplanation", sizeof(ExplanationObject), 0,
                                kReadOnlyClassFlags, explanation_slots};
ClassCell explanation_cell(explanation_spec);

// ---- PySolveWithStepsResult ----

PyObject* result_solutions(PyObject* self, void*) {
    // Wraps each solution as a PyExpression in a new list; for no_solution and infinite the list
    // is empty, so result_type is what tells those apart.
    return read_record<SolveWithStepsRecord>(self,
                                             [](const SolveWithStepsRecord& r) { return wrap_expressions(r.solutions); });
}

// Uses the same step_list as the explanation class, so steps here are PyStep objects built by the
// same rule.
PyObject* result_steps(PyObject* self, void*) {
    return read_record<SolveWithStepsRecord>(self, [](const SolveWithStepsRecord& r) { return step_list(r.steps); });
}

// result_type is a string_view into a static literal; new_str turns it into a Python str at each
// read.
PyObject* result_type(PyObject* self, void*) {
    return read_record<SolveWithStepsRecord>(self,
                                             [](const SolveWithStepsRecord& r) { return new_str(r.result_type); });
}

PyGetSetDef result_attributes[] = {
    {"solutions", result_solutions, nullptr, "List of solution expressions", nullptr},
    {"steps", result_steps, nullptr, "Step-by-step explanation of the solving process", nullptr},
    {"result_type", result_type, nullptr, "Result type: \"single\", \"multiple\", \"no_solution\", \"infinite\"",
     nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

PyType_Slot result_slots[] = {
    {Py_tp_doc, const_cast<char*>("Result from solve_with_steps containing both solutions and educational steps\n\n"
                                  "Only PyExpression.solve_with_steps() makes one: calling the class raises\n"
                                  "TypeError.\n"
                                  "    >>> result = parse(\"x^2 - 4\").solve_with_steps(\"x\")\n"
                                  "    >>> result.solutions, result.result_type\n"
                                  "    ([PyExpression(2), PyExpression(-2)], 'multiple')")},
    {Py_tp_dealloc, reinterpret_cast<void*>(record_object_dealloc<SolveWithStepsRecord>)},
    {Py_tp_getset, result_attributes},
    {0, nullptr},
};

PyType_Spec result_spec = {"builtins.PySolveWithStepsResult", sizeof(SolveResultObject), 0, kReadOnlyClassFlags,
                           result_slots};
ClassCell result_cell(result_spec);

}  // namespace

PyTypeObject* step_class() { return step_cell.get(); }
PyTypeObject* explanation_class() { return explanation_cell.get(); }
PyTypeObject* solve_with_steps_result_class() { return result_cell.get(); }

// The explanation is taken by value so its steps can be moved into the records with std::move.
PyObject* wrap_explanation(StepByStepExplanation explanation) {
    return new_record_object(explanation_cell.existing(), step_records(std::move(explanation.steps)));
}

// Both arguments are moved into one SolveWithStepsRecord, which turns the solver result into a
// solution list plus a kind word before the object is made.
PyObject* wrap_solve_with_steps_result(SolverResult result, StepByStepExplanation explanation) {
    return new_record_object(result_cell.existing(),
                             solve_with_steps_record(std::move(result), std::move(explanation)));
}

}  // namespace zentrope::py
