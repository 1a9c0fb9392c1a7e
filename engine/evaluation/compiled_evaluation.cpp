#include "evaluation/compiled_evaluation.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>
#include <unordered_map>
#include <variant>

#include "core/expression/substitution.hpp"
#include "core/expression/symbol_queries.hpp"
#include "core/guard/depth_guard.hpp"
#include "evaluation/eval_numeric.hpp"
#include "evaluation/point_evaluation.hpp"
#include "functions/real_kernels.hpp"
#include "simplify/arithmetic/arithmetic.hpp"

namespace zentrope {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kUnitRoundoff = 0x1p-53;

// A computed argument this close to the edge of a real domain (relative to
// its size once beyond 1) sends the point to the reference: the program's
// argument and the reference's may differ by rounding, and the side of the
// edge decides between a value and a failure.
constexpr double kEdgeBand = 1e-9;

enum class Code : std::uint8_t {
    Add2,              // a + b
    Subtract,          // a - b: a + (-b), which it equals exactly
    AddN,              // the b operands listed from a, added in order
    Mul2,              // a·b
    MulN,              // the b operands listed from a, multiplied in order
    Negate,            // -a
    Square,            // a^2
    Cube,              // a^3
    Reciprocal,        // a^-1
    ReciprocalSquare,  // a^-2
    SquareRoot,        // a^(1/2)
    Power,             // a^b
    Call,              // unary(a)
    CheckedCall,       // unary(a), after the real-domain test of a
    Call2,             // binary(a, b), after the real-domain test of a (when there is one)
    CallIndexed,       // indexed(index, a)
    Subtree,           // the call subtrees[index], evaluated the reference way
};

struct Op {
    Code code;
    RealDomainCheck check = RealDomainCheck::None;
    // Operand a (b) holds exactly what the reference computes there: the
    // value of a variable, or a constant that is a Float or a small Integer.
    bool a_exact = false;
    bool b_exact = false;
    // A failure here is a failure of the whole evaluation, so NaN: no part
    // of the expression around it can step around it (see
    // mark_failures_that_fail_the_whole).
    bool fails_whole = false;
    std::uint32_t dst = 0;
    std::uint32_t a = 0;
    std::uint32_t b = 0;
    double (*unary)(double) = nullptr;
    double (*binary)(double, double) = nullptr;
    double (*indexed)(std::int64_t, double) = nullptr;
    std::int64_t index = 0;
    // The variables the value depends on, one bit each (the 64th and later
    // share the last bit).
    std::uint64_t inputs = 0;
};

std::uint64_t input_bit(std::size_t k) { return k < 63 ? std::uint64_t{1} << k : std::uint64_t{1} << 63; }

enum class Exit : std::uint8_t { Value, Failure, Reference };

struct Outcome {
    Exit exit;
    double value = kNaN;
};

Outcome to_reference() { return {Exit::Reference}; }

double edge_band(double v, bool exact) {
    if (exact) return 0.0;
    double magnitude = std::fabs(v);
    return kEdgeBand * (magnitude > 1.0 ? magnitude : 1.0);
}

enum class Verdict : std::uint8_t { Inside, Violated, Uncertain };

// The real-domain test of the first argument v, as evaluation in the real
// domain takes it.  An exact argument is the reference's own; a computed one
// is decided only away from the edge.
Verdict domain_verdict(RealDomainCheck check, double v, bool exact) {
    if (exact) return violates_real_domain(check, v) ? Verdict::Violated : Verdict::Inside;
    const double band = edge_band(v, false);
    switch (check) {
        case RealDomainCheck::None: return Verdict::Inside;
        case RealDomainCheck::Logarithm:
            if (v > band) return Verdict::Inside;
            return v < -band ? Verdict::Violated : Verdict::Uncertain;
        case RealDomainCheck::SquareRoot:
            if (v >= band) return Verdict::Inside;
            return v < -band ? Verdict::Violated : Verdict::Uncertain;
        case RealDomainCheck::ArcSine:
        case RealDomainCheck::ArcCosine: {
            double magnitude = std::fabs(v);
            if (magnitude <= 1.0 - band) return Verdict::Inside;
            return magnitude > 1.0 + band ? Verdict::Violated : Verdict::Uncertain;
        }
        case RealDomainCheck::TangentPole:
            return std::fabs(fold_into_half_turn(v) - kHalfPi) > band ? Verdict::Inside : Verdict::Uncertain;
        case RealDomainCheck::CosecantPole: {
            double r = fold_into_half_turn(v);
            return r > band && kPi - r > band ? Verdict::Inside : Verdict::Uncertain;
        }
    }
    return Verdict::Uncertain;
}

// The reference fails on a base that is exactly zero under a negative
// exponent.
Verdict zero_base_verdict(double base, bool base_exact, double exponent, bool exponent_exact) {
    if (exponent >= edge_band(exponent, exponent_exact)) return Verdict::Inside;
    if (std::fabs(base) > edge_band(base, base_exact)) return Verdict::Inside;
    if (base == 0.0 && base_exact && exponent < -edge_band(exponent, exponent_exact)) return Verdict::Violated;
    return Verdict::Uncertain;
}

// The value of an op of one or two operands (no tests).
double apply(const Op& op, double a, double b) {
    switch (op.code) {
        case Code::Add2: return a + b;
        case Code::Subtract: return a - b;
        case Code::Mul2: return a * b;
        case Code::Negate: return -a;
        case Code::Square: return a * a;
        case Code::Cube: return a * a * a;
        case Code::Reciprocal: return 1.0 / a;
        case Code::ReciprocalSquare: return 1.0 / (a * a);
        case Code::SquareRoot: return std::sqrt(a);
        case Code::Power: return std::pow(a, b);
        case Code::Call:
        case Code::CheckedCall: return op.unary(a);
        case Code::Call2: return op.binary(a, b);
        case Code::CallIndexed: return op.indexed(op.index, a);
        case Code::AddN:
        case Code::MulN:
        case Code::Subtree: break;
    }
    return kNaN;
}

bool has_second_operand(Code code) {
    return code == Code::Add2 || code == Code::Subtract || code == Code::Mul2 || code == Code::Power ||
           code == Code::Call2;
}

}  // namespace

// ---- The program ----

struct CompiledFunction::Program {
    std::vector<Op> ops;
    std::vector<std::uint32_t> operand_lists;  // of AddN and MulN
    std::vector<Expression> subtrees;
    // Register k < value_of_input.size() takes the value values[value_of_input[k]].
    std::vector<std::size_t> value_of_input;
    std::vector<bool> is_constant;  // per register
    std::uint32_t output = 0;
    // The registers keep their values from one point to the next: an op
    // whose variables kept their values (bit for bit) keeps its value too,
    // so sin(x) in a right-hand side is computed once for the stages of a
    // step that share x.  `complete` says whether the last run finished.
    std::vector<double> registers;
    std::vector<std::uint64_t> input_bits;
    bool complete = false;

    // Whether the i-th value of a point goes to the i-th input (no name
    // repeated): then a point of one or two values can be run from the
    // values as they were passed.
    bool inputs_in_order(std::size_t count) const {
        if (value_of_input.size() != count) return false;
        for (std::size_t k = 0; k < count; ++k)
            if (value_of_input[k] != k) return false;
        return true;
    }

    // Inlined into the CompiledFunction calls, the places that run it for
    // every point.  `Point` is one of the point types below.
    template <typename Point>
    [[gnu::always_inline]] inline Outcome run_at(const Point& point, std::span<const std::string> names);
    Outcome run(std::span<const double> values, std::span<const std::string> names);

    // The common shape of a right-hand side f(x, y): the last op computes
    // the value from y and from what the ops before it computed from x
    // alone (or a constant): g(x) - y, g(x)·y, c·y, -y.  The value is then
    // taken from y as it was passed, without the round trip through the
    // registers, which each stage of a stepper would wait for.
    enum class YOperation : std::uint8_t { None, Add, SubtractFrom, SubtractFromY, Multiply, Negate };
    YOperation y_operation = YOperation::None;
    std::uint32_t y_partner = 0;  // the register y is combined with
    [[gnu::always_inline]] inline Outcome run_last_op_on_y(double x, double y, std::span<const std::string> names);
    // The ops before the last, for a new x (already in its register).
    [[gnu::noinline]] Outcome run_x_part(double x, double y, std::span<const std::string> names);
    // The size of the quantities the program computes the value at this
    // point from, carried through its operations, so that roundings of
    // relative size u in each of them move the value by about u times this
    // (the largest summand of a sum that cancels, scaled by what is done
    // with the sum).  Nothing where the point is not computed by the program.
    std::optional<double> rounding_scale(std::span<const double> values, std::span<const std::string> names);

private:
    // Runs the ops in [first, last) that read a variable in `changed`;
    // Exit::Value when all of them gave a value.
    template <typename Point>
    [[gnu::always_inline]] inline Outcome run_ops(const Op* first, const Op* last, std::uint64_t changed,
                                                  const Point& point, std::span<const std::string> names);
    [[gnu::noinline]] Outcome tested_op(const Op& op) const;
    // Out of line: it builds trees, and the loop of run stays lean.
    [[gnu::noinline]] Outcome subtree_value(const Op& op, std::span<const double> values,
                                            std::span<const std::string> names) const;
    double sum(const Op& op, const double* r) const {
        const std::uint32_t* list = operand_lists.data() + op.a;
        double total = r[list[0]];
        for (std::uint32_t k = 1; k < op.b; ++k) total += r[list[k]];
        return total;
    }
    double product(const Op& op, const double* r) const {
        const std::uint32_t* list = operand_lists.data() + op.a;
        double total = r[list[0]];
        for (std::uint32_t k = 1; k < op.b; ++k) total *= r[list[k]];
        return total;
    }
};

namespace {

// Where an op fails: NaN when the failure fails the whole evaluation,
// otherwise the reference decides.
Outcome failed_at(const Op& op, Verdict verdict) {
    return {verdict == Verdict::Violated && op.fails_whole ? Exit::Failure : Exit::Reference};
}

// A value that is no finite number: a NaN from finite operands is a value
// the library does not have; an infinity may still turn into a number
// further on (1/inf, atan(inf)), which the reference knows how to do.
Outcome non_finite_at(const Op& op, double v) {
    return {std::isnan(v) && op.fails_whole ? Exit::Failure : Exit::Reference};
}

// Whether a 0 or a subnormal that an op gave from operands that are not 0
// may have lost its value by underflow.  The reference carries such a value
// through (a product that comes back into the range has its double there),
// so the point is the reference's.  Sums and negations below the normal
// doubles are exact.
bool underflowed(const Op& op, const double* r, const std::vector<std::uint32_t>& operand_lists) {
    switch (op.code) {
        case Code::Add2:
        case Code::Subtract:
        case Code::Negate:
        case Code::AddN:
        case Code::Subtree: return false;
        case Code::MulN: {
            const std::uint32_t* list = operand_lists.data() + op.a;
            for (std::uint32_t k = 0; k < op.b; ++k)
                if (r[list[k]] == 0.0) return false;
            return true;
        }
        default: {
            // A zero factor, or a function at 0, gives 0 as it is.
            if (r[op.a] == 0.0) return false;
            return !((op.code == Code::Mul2 || op.code == Code::Call2) && r[op.b] == 0.0);
        }
    }
}

}  // namespace

namespace {

// A point as the caller gave it: values in the order of the names.
struct PointValues {
    std::span<const double> values;
    const std::vector<std::size_t>& value_of_input;

    std::size_t size() const { return value_of_input.size(); }
    double operator[](std::size_t k) const { return values[value_of_input[k]]; }
    template <typename Use>
    Outcome with_values(Use use) const {
        return use(values);
    }
};

// A point of N values passed one by one (the steppers' x and y, an
// integrand's x), for a program whose k-th input is the k-th value.  The
// values stay apart: gathered into one array in memory, x could be read
// only once y was written, and the work on x alone (sin(x) in a right-hand
// side) would wait for the stage that computes y.
template <std::size_t N>
struct PointInArguments {
    std::array<double, N> values;

    static constexpr std::size_t size() { return N; }
    double operator[](std::size_t k) const { return values[k]; }
    template <typename Use>
    Outcome with_values(Use use) const {
        const std::array<double, N> copy = values;
        return use(std::span<const double>(copy));
    }
};

}  // namespace

template <typename Point>
inline Outcome CompiledFunction::Program::run_at(const Point& point, std::span<const std::string> names) {
    double* r = registers.data();
    std::uint64_t changed = complete ? 0 : ~std::uint64_t{0};
    complete = false;  // until the last op is done
    for (std::size_t k = 0; k < point.size(); ++k) {
        double v = point[k];
        if (!std::isfinite(v)) return to_reference();
        std::uint64_t bits = std::bit_cast<std::uint64_t>(v);
        if (bits == input_bits[k]) continue;
        input_bits[k] = bits;
        r[k] = v;
        changed |= input_bit(k);
    }
    Outcome outcome = run_ops(ops.data(), ops.data() + ops.size(), changed, point, names);
    if (outcome.exit != Exit::Value) return outcome;
    complete = true;
    return {Exit::Value, r[output]};
}

template <typename Point>
inline Outcome CompiledFunction::Program::run_ops(const Op* first, const Op* last, std::uint64_t changed,
                                                  const Point& point, std::span<const std::string> names) {
    double* r = registers.data();
    for (const Op* op = first; op != last; ++op) {
        if (!(op->inputs & changed)) continue;
        double v;
        switch (op->code) {
            case Code::Add2: v = r[op->a] + r[op->b]; break;
            case Code::Subtract: v = r[op->a] - r[op->b]; break;
            case Code::Mul2: v = r[op->a] * r[op->b]; break;
            case Code::Negate: v = -r[op->a]; break;
            case Code::Square: v = r[op->a] * r[op->a]; break;
            case Code::Cube: v = r[op->a] * r[op->a] * r[op->a]; break;
            case Code::SquareRoot: v = std::sqrt(r[op->a]); break;
            case Code::Call: v = op->unary(r[op->a]); break;
            case Code::CallIndexed: v = op->indexed(op->index, r[op->a]); break;
            case Code::Subtree: {
                Outcome subtree = point.with_values(
                    [&](std::span<const double> values) { return subtree_value(*op, values, names); });
                if (subtree.exit != Exit::Value) return subtree;
                v = subtree.value;
                break;
            }
            default: {
                Outcome outcome = tested_op(*op);
                if (outcome.exit != Exit::Value) return outcome;
                v = outcome.value;
                break;
            }
        }
        if (!std::isnormal(v)) [[unlikely]] {
            if (!std::isfinite(v)) return non_finite_at(*op, v);
            if (underflowed(*op, r, operand_lists)) return to_reference();
        }
        r[op->dst] = v;
    }
    return {Exit::Value};
}

inline Outcome CompiledFunction::Program::run_last_op_on_y(double x, double y, std::span<const std::string> names) {
    if (!std::isfinite(x) || !std::isfinite(y)) return to_reference();
    double* r = registers.data();
    const bool was_complete = complete;
    complete = false;  // until the last op is done
    const std::uint64_t x_bits = std::bit_cast<std::uint64_t>(x);
    if (x_bits != input_bits[0] || !was_complete) {
        input_bits[0] = x_bits;
        r[0] = x;
        if (ops.size() > 1) {
            Outcome x_part = run_x_part(x, y, names);
            if (x_part.exit != Exit::Value) return x_part;
        }
    }
    // Kept for the runs that read y from its register.
    input_bits[1] = std::bit_cast<std::uint64_t>(y);
    r[1] = y;
    const double other = r[y_partner];
    double v = -y;
    switch (y_operation) {
        case YOperation::Add: v = other + y; break;
        case YOperation::SubtractFrom: v = other - y; break;
        case YOperation::SubtractFromY: v = y - other; break;
        case YOperation::Multiply: v = other * y; break;
        case YOperation::Negate:
        case YOperation::None: break;
    }
    const Op& final_op = ops.back();
    if (!std::isnormal(v)) [[unlikely]] {
        if (!std::isfinite(v)) return non_finite_at(final_op, v);
        if (y_operation == YOperation::Multiply && other != 0.0 && y != 0.0) return to_reference();
    }
    r[final_op.dst] = v;
    complete = true;
    return {Exit::Value, v};
}

Outcome CompiledFunction::Program::run_x_part(double x, double y, std::span<const std::string> names) {
    return run_ops(ops.data(), &ops.back(), ~std::uint64_t{0}, PointInArguments<2>{{x, y}}, names);
}

Outcome CompiledFunction::Program::run(std::span<const double> values, std::span<const std::string> names) {
    return run_at(PointValues{values, value_of_input}, names);
}

// The ops whose operands are tested first (a domain, a zero base) and the
// sums and products of many operands: out of line, so that the loop of run
// keeps its registers for the common ops.
Outcome CompiledFunction::Program::tested_op(const Op& op) const {
    const double* r = registers.data();
    switch (op.code) {
        case Code::AddN: return {Exit::Value, sum(op, r)};
        case Code::MulN: return {Exit::Value, product(op, r)};
        case Code::Reciprocal:
        case Code::ReciprocalSquare:
        case Code::Power: {
            Verdict verdict = zero_base_verdict(r[op.a], op.a_exact, r[op.b], op.b_exact);
            if (verdict != Verdict::Inside) return failed_at(op, verdict);
            return {Exit::Value, apply(op, r[op.a], r[op.b])};
        }
        case Code::CheckedCall:
        case Code::Call2: {
            Verdict verdict = domain_verdict(op.check, r[op.a], op.a_exact);
            if (verdict != Verdict::Inside) return failed_at(op, verdict);
            return {Exit::Value, op.code == Code::Call2 ? op.binary(r[op.a], r[op.b]) : op.unary(r[op.a])};
        }
        default: return {Exit::Value, apply(op, r[op.a], r[op.b])};
    }
}

// A call the kernels do not cover, evaluated as the reference evaluates it:
// its failure is a failure there too; a value that is no number leaves the
// point to the reference, which knows what the rest makes of it.
Outcome CompiledFunction::Program::subtree_value(const Op& op, std::span<const double> values,
                                                 std::span<const std::string> names) const {
    SubstitutionMap map;
    for (std::size_t i = 0; i < names.size(); ++i) map.insert_or_assign(names[i], Expression::float_value(values[i]));
    std::variant<double, MathError> value = evaluate_to_f64(substitute(subtrees[op.index], map));
    if (const double* number = std::get_if<double>(&value)) return {Exit::Value, *number};
    MathError::Kind kind = std::get<MathError>(value).kind();
    if (kind == MathError::Kind::NonNumericalResult || kind == MathError::Kind::NumericOverflow) return to_reference();
    return {op.fails_whole ? Exit::Failure : Exit::Reference};
}

std::optional<double> CompiledFunction::Program::rounding_scale(std::span<const double> values,
                                                                std::span<const std::string> names) {
    if (run(values, names).exit != Exit::Value) return std::nullopt;
    const double* r = registers.data();
    // scale[k]: the size the rounding error of register k is measured in.
    std::vector<double> scale(registers.size(), 0.0);
    for (std::size_t k = value_of_input.size(); k < registers.size(); ++k)
        if (is_constant[k]) scale[k] = 2.0 * std::fabs(r[k]);
    // How far a rounding of relative size u in an operand moves the op's
    // value, read off by moving the operand by its own uncertainty (at least
    // a relative 1e-7, so that the slope is seen).
    auto moved = [&](const Op& op, bool second) {
        double a = r[op.a], b = has_second_operand(op.code) ? r[op.b] : 0.0;
        double& x = second ? b : a;
        double s = scale[second ? op.b : op.a];
        double h = std::fmax(std::fmax(std::fabs(x) * 1e-7, kUnitRoundoff * s), std::numeric_limits<double>::min());
        double v = apply(op, a, b);
        double x0 = x;
        x = x0 + h;
        double up = std::fabs(apply(op, a, b) - v);
        x = x0 - h;
        double down = std::fabs(apply(op, a, b) - v);
        // Moving across a pole or out of the domain: no telling.
        if (!std::isfinite(up) || !std::isfinite(down)) return std::numeric_limits<double>::infinity();
        return std::fmax(up, down) / h * s;
    };
    for (const Op& op : ops) {
        const double v = r[op.dst];
        double s = 0.0;
        switch (op.code) {
            case Code::AddN:
            case Code::MulN:
            case Code::Add2:
            case Code::Subtract:
            case Code::Mul2: {
                std::vector<std::uint32_t> list;
                if (op.code == Code::AddN || op.code == Code::MulN)
                    list.assign(operand_lists.begin() + op.a, operand_lists.begin() + op.a + op.b);
                else
                    list = {op.a, op.b};
                const bool is_sum = op.code != Code::Mul2 && op.code != Code::MulN;
                double n = static_cast<double>(list.size());
                for (std::size_t i = 0; i < list.size(); ++i) {
                    double others = 1.0;
                    for (std::size_t j = 0; j < list.size() && !is_sum; ++j)
                        if (j != i) others *= std::fabs(r[list[j]]);
                    s += is_sum ? scale[list[i]] + n * std::fabs(r[list[i]]) : scale[list[i]] * others;
                }
                if (!is_sum) s += n * std::fabs(v);
                break;
            }
            case Code::Negate: s = scale[op.a]; break;
            case Code::Subtree: s = std::fabs(v); break;
            default:
                // Kernels are good to a few units in the last place.
                s = moved(op, false) + (has_second_operand(op.code) ? moved(op, true) : 0.0) + 4.0 * std::fabs(v);
                break;
        }
        scale[op.dst] = s;
    }
    return scale[output];
}

// ---- Compiling ----

namespace {

struct StructureHash {
    std::size_t operator()(const Expression& e) const { return static_cast<std::size_t>(e.structure_hash()); }
};

class Compiler {
public:
    explicit Compiler(std::span<const std::string> names) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            auto [entry, inserted] = input_of_name_.try_emplace(names[i], 0);
            if (inserted) {
                entry->second = static_cast<std::uint32_t>(program_.value_of_input.size());
                program_.value_of_input.push_back(i);
            } else {
                program_.value_of_input[entry->second] = i;  // the later value wins
            }
        }
        for (std::size_t k = 0; k < program_.value_of_input.size(); ++k) add_register(false, false, input_bit(k));
    }

    std::unique_ptr<CompiledFunction::Program> compile(const Expression& e) {
        std::optional<Slot> root = slot(e);
        if (!root || !supported_) return nullptr;
        program_.output = root->reg;
        drop_unused_ops();
        mark_failures_that_fail_the_whole();
        find_last_op_on_y();
        program_.registers.resize(program_.is_constant.size(), 0.0);
        for (std::size_t reg = 0; reg < constants_.size(); ++reg)
            if (program_.is_constant[reg]) program_.registers[reg] = constants_[reg];
        // No value has these bits, so the first point sets every variable.
        program_.input_bits.assign(program_.value_of_input.size(), std::bit_cast<std::uint64_t>(kNaN));
        return std::make_unique<CompiledFunction::Program>(std::move(program_));
    }

private:
    // What the compiler knows of a register.
    struct Slot {
        std::uint32_t reg;
        bool constant;
        // The reference keeps it as an exact or symbolic form during
        // evaluation in the real domain (pi, 2^(1/2)), so it skips the
        // real-domain tests and finishes by numeric evaluation.
        bool symbolic;
        // The value is exactly the reference's (see Op::a_exact).
        bool exact;
    };

    std::uint32_t add_register(bool constant, bool symbolic, std::uint64_t inputs) {
        program_.is_constant.push_back(constant);
        symbolic_.push_back(symbolic);
        inputs_.push_back(inputs);
        constants_.push_back(kNaN);
        return static_cast<std::uint32_t>(program_.is_constant.size() - 1);
    }

    // The variables an op reads, through its operands.
    std::uint64_t inputs_of(const Op& op) const {
        if (op.code == Code::Subtree) return ~std::uint64_t{0};
        std::uint64_t inputs = 0;
        for_each_operand(op, [&](std::uint32_t reg) { inputs |= inputs_[reg]; });
        return inputs;
    }

    // Whether a symbol of a variable's name occurs in e (substitution
    // replaces it whatever its symbol type; the program takes only scalars).
    bool mentions_variable(const Expression& e) {
        if (e.is_symbol()) {
            bool found = input_of_name_.contains(e.as_symbol().text());
            if (found && !e.as_symbol().is_scalar()) supported_ = false;
            return found;
        }
        if (e.is_number() || e.is_constant()) return false;
        check_stack_depth();
        if (auto known = mentions_.find(e.identity()); known != mentions_.end()) return known->second;
        bool any = false;
        for_each_child(e, [&](const Expression& child) { any = mentions_variable(child) || any; });
        mentions_.emplace(e.identity(), any);
        return any;
    }

    std::optional<Slot> slot(const Expression& e) {
        check_stack_depth();
        if (!mentions_variable(e)) return constant(e);
        if (auto done = done_.find(e); done != done_.end()) return done->second;
        if (e.is_noncommutative()) return std::nullopt;
        std::optional<Slot> s;
        switch (e.kind()) {
            case ExprKind::Symbol:
                s = Slot{input_of_name_.find(e.as_symbol().text())->second, false, false, true};
                break;
            case ExprKind::Add:
            case ExprKind::Mul: s = sum_or_product(e); break;
            case ExprKind::Pow: s = power(e); break;
            case ExprKind::Function: s = call(e); break;
            default: return std::nullopt;  // sets, matrices, relations, ... are the reference's
        }
        if (s) done_.emplace(e, *s);
        return s;
    }

    // A part without variables: its value, as the reference computes it.
    std::optional<Slot> constant(const Expression& e) {
        EvalResult form = evaluate(e);
        if (std::holds_alternative<MathError>(form)) return std::nullopt;
        std::variant<double, MathError> value = evaluate_to_f64(e);
        if (!std::holds_alternative<double>(value) || !std::isfinite(std::get<double>(value))) return std::nullopt;
        const Expression& evaluated = std::get<Expression>(form);
        const bool symbolic = !evaluated.is_number();
        const double v = std::get<double>(value);
        const bool exact = !symbolic && (evaluated.as_number().is_float() ||
                                         (evaluated.as_number().is_integer() && std::fabs(v) <= 0x1p53));
        std::uint32_t reg = add_register(true, symbolic, 0);
        constants_[reg] = v;
        return Slot{reg, true, symbolic, exact};
    }

    double constant_value(const Slot& s) const { return constants_[s.reg]; }

    Slot emit(Op op, std::initializer_list<Slot> operands) {
        bool symbolic = false;
        for (const Slot& s : operands) symbolic = symbolic || s.symbolic;
        op.inputs = inputs_of(op);
        op.dst = add_register(false, symbolic, op.inputs);
        program_.ops.push_back(op);
        return Slot{op.dst, false, symbolic, false};
    }

    std::optional<Slot> sum_or_product(const Expression& e) {
        const bool is_sum = e.is_add();
        std::vector<Slot> parts;
        ExprList constant_parts;
        for (const Expression& operand : e.operands()) {
            if (!mentions_variable(operand)) {
                constant_parts.push_back(operand);
                continue;
            }
            std::optional<Slot> s = slot(operand);
            if (!s) return std::nullopt;
            parts.push_back(*s);
        }
        // The exact part joins last, as the reference folds it.
        if (!constant_parts.empty()) {
            Expression folded = constant_parts.size() == 1 ? constant_parts.front()
                                : is_sum                   ? simplify_addition(constant_parts)
                                                           : simplify_multiplication(constant_parts);
            std::optional<Slot> c = constant(folded);
            if (!c) return std::nullopt;
            double value = constant_value(*c);
            bool neutral = !c->symbolic && value == (is_sum ? 0.0 : 1.0);
            if (!is_sum && parts.size() == 1 && !c->symbolic && value == -1.0) {
                Op negate{Code::Negate};
                negate.a = parts.front().reg;
                Slot negation = emit(negate, {parts.front()});
                negation_of_.emplace(negation.reg, parts.front());
                return negation;
            }
            if (!neutral) parts.push_back(*c);
        }
        if (parts.size() == 1) return parts.front();
        Op op{is_sum ? Code::Add2 : Code::Mul2};
        if (is_sum && parts.size() == 2) {
            // -y + f as f - y (the same double).
            std::optional<Slot> first = negated_part(parts[0]);
            std::optional<Slot> second = negated_part(parts[1]);
            if (first.has_value() != second.has_value()) {
                op.code = Code::Subtract;
                op.a = (first ? parts[1] : parts[0]).reg;
                op.b = (first ? *first : *second).reg;
                Slot minuend = first ? parts[1] : parts[0];
                Slot subtrahend = first ? *first : *second;
                return emit(op, {minuend, subtrahend});
            }
        }
        if (parts.size() == 2) {
            op.a = parts[0].reg;
            op.b = parts[1].reg;
            return emit(op, {parts[0], parts[1]});
        }
        op.code = is_sum ? Code::AddN : Code::MulN;
        op.a = static_cast<std::uint32_t>(program_.operand_lists.size());
        op.b = static_cast<std::uint32_t>(parts.size());
        bool symbolic = false;
        for (const Slot& s : parts) {
            program_.operand_lists.push_back(s.reg);
            symbolic = symbolic || s.symbolic;
        }
        Slot result = emit(op, {});
        symbolic_[result.reg] = symbolic;
        result.symbolic = symbolic;
        return result;
    }

    // The slot a negation op negates, when `s` is one.
    std::optional<Slot> negated_part(const Slot& s) const {
        if (s.constant) return std::nullopt;
        auto found = negation_of_.find(s.reg);
        if (found == negation_of_.end()) return std::nullopt;
        return found->second;
    }

    std::optional<Slot> power(const Expression& e) {
        std::optional<Slot> base = slot(e.base());
        std::optional<Slot> exponent = slot(e.exponent());
        if (!base || !exponent) return std::nullopt;
        Op op{Code::Power};
        op.a = base->reg;
        op.b = exponent->reg;
        op.a_exact = base->exact;
        op.b_exact = exponent->exact;
        if (exponent->constant) {
            const Expression& k = e.exponent();
            if (k.is_integer(2)) op.code = Code::Square;
            else if (k.is_integer(3)) op.code = Code::Cube;
            else if (k.is_integer(-1)) op.code = Code::Reciprocal;
            else if (k.is_integer(-2)) op.code = Code::ReciprocalSquare;
            else if (is_one_half(k)) op.code = Code::SquareRoot;
        }
        return emit(op, {*base, *exponent});
    }

    static bool is_one_half(const Expression& k) {
        if (!k.is_number() || !k.as_number().is_rational()) return false;
        const BigRational& r = k.as_number().as_rational();
        return r.numer == 1 && r.denom == 2;
    }

    std::optional<Slot> call(const Expression& e) {
        const ExprList& args = e.function_args();
        const RealKernel* kernel = find_real_kernel(e.function_id());
        if (kernel && args.size() == 1 && kernel->unary) {
            std::optional<Slot> a = slot(args[0]);
            if (!a) return std::nullopt;
            Op op{Code::Call};
            op.unary = kernel->unary;
            op.a = a->reg;
            op.a_exact = a->exact;
            // A symbolic argument is no number when the test would be made.
            if (kernel->check != RealDomainCheck::None && !a->symbolic) {
                op.code = Code::CheckedCall;
                op.check = kernel->check;
            }
            return emit_call(op, *kernel, {*a});
        }
        if (kernel && args.size() == 2 && kernel->binary) {
            std::optional<Slot> a = slot(args[0]);
            std::optional<Slot> b = slot(args[1]);
            if (!a || !b) return std::nullopt;
            Op op{Code::Call2};
            op.binary = kernel->binary;
            op.a = a->reg;
            op.b = b->reg;
            op.a_exact = a->exact;
            if (!a->symbolic) op.check = kernel->check;
            return emit_call(op, *kernel, {*a, *b});
        }
        if (kernel && args.size() == 2 && kernel->indexed && args[0].is_number() && args[0].as_number().is_integer()) {
            std::int64_t index = args[0].as_number().as_integer();
            if (index >= kernel->min_index && index <= kernel->max_index) {
                std::optional<Slot> a = slot(args[1]);
                if (!a) return std::nullopt;
                Op op{Code::CallIndexed};
                op.indexed = kernel->indexed;
                op.index = index;
                op.a = a->reg;
                return emit_call(op, *kernel, {*a});
            }
        }
        // Any other call is evaluated as the reference does it.
        Op op{Code::Subtree};
        op.index = static_cast<std::int64_t>(program_.subtrees.size());
        program_.subtrees.push_back(e);
        Slot result = emit(op, {});
        symbolic_[result.reg] = true;
        result.symbolic = true;
        return result;
    }

    Slot emit_call(const Op& op, const RealKernel& kernel, std::initializer_list<Slot> operands) {
        Slot result = emit(op, operands);
        if (kernel.number_at_nan) absorbs_nan_.push_back(result.reg);
        return result;
    }

    // Whether the program has the shape run_last_op_on_y takes: two
    // variables, and only the last op reads y, combining it with a value
    // computed without y.
    void find_last_op_on_y() {
        using YOperation = CompiledFunction::Program::YOperation;
        const std::uint64_t y_bit = input_bit(1);
        const std::vector<Op>& ops = program_.ops;
        if (program_.value_of_input.size() != 2 || ops.empty() || ops.back().dst != program_.output) return;
        for (std::size_t i = 0; i + 1 < ops.size(); ++i)
            if (ops[i].inputs & y_bit) return;
        const Op& last = ops.back();
        if (last.code == Code::Negate) {
            if (last.a == 1) program_.y_operation = YOperation::Negate;
            return;
        }
        if (last.code != Code::Add2 && last.code != Code::Subtract && last.code != Code::Mul2) return;
        if ((last.a == 1) == (last.b == 1)) return;
        const std::uint32_t partner = last.a == 1 ? last.b : last.a;
        if (inputs_[partner] & y_bit) return;
        program_.y_partner = partner;
        switch (last.code) {
            case Code::Add2: program_.y_operation = YOperation::Add; break;
            case Code::Mul2: program_.y_operation = YOperation::Multiply; break;
            default:
                program_.y_operation = last.b == 1 ? YOperation::SubtractFrom : YOperation::SubtractFromY;
                break;
        }
    }

    // The ops of operands the final form no longer reads (a negation
    // folded into a subtraction).
    void drop_unused_ops() {
        std::vector<char> used(program_.is_constant.size(), 0);
        used[program_.output] = 1;
        for (auto op = program_.ops.rbegin(); op != program_.ops.rend(); ++op) {
            if (!used[op->dst]) continue;
            for_each_operand(*op, [&](std::uint32_t reg) { used[reg] = 1; });
        }
        std::erase_if(program_.ops, [&](const Op& op) { return !used[op.dst]; });
    }

    template <typename Visit>
    void for_each_operand(const Op& op, Visit visit) const {
        switch (op.code) {
            case Code::AddN:
            case Code::MulN:
                for (std::uint32_t k = 0; k < op.b; ++k) visit(program_.operand_lists[op.a + k]);
                break;
            case Code::Subtree: break;
            case Code::Negate:
            case Code::Call:
            case Code::CheckedCall:
            case Code::CallIndexed: visit(op.a); break;
            default:
                visit(op.a);
                visit(op.b);
                break;
        }
    }

    // Which ops fail the whole evaluation when they fail.  The reference
    // substitutes first, and substitution simplifies: a product with a
    // factor that became 0.0 is 0 before its other factors are evaluated
    // (x·ln(x) at 0), terms that became equal cancel (ln(x) - ln(y) at x = y),
    // a power whose exponent became 0 is 1.  So a failure at an op fails the
    // whole only when nothing around it can do that: every op above it is a
    // call, a power with a constant other operand, or a sum or product whose
    // other operands are constants.  Calls the reference evaluates itself
    // stand apart, and so do calls that give a number at NaN (sign).
    void mark_failures_that_fail_the_whole() {
        std::vector<char> whole(program_.is_constant.size(), 0);
        whole[program_.output] = 1;
        std::vector<char> absorbs_nan(program_.is_constant.size(), 0);
        for (std::uint32_t reg : absorbs_nan_) absorbs_nan[reg] = 1;
        auto constant = [&](std::uint32_t reg) { return program_.is_constant[reg]; };
        for (auto op = program_.ops.rbegin(); op != program_.ops.rend(); ++op) {
            if (!whole[op->dst] || absorbs_nan[op->dst]) continue;
            auto reach = [&](std::uint32_t reg) { whole[reg] = 1; };
            switch (op->code) {
                case Code::AddN:
                case Code::MulN: {
                    auto first = program_.operand_lists.begin() + op->a;
                    auto last = first + op->b;
                    auto variable = std::count_if(first, last, [&](std::uint32_t reg) { return !constant(reg); });
                    if (variable == 1)
                        for (auto it = first; it != last; ++it) reach(*it);
                    break;
                }
                case Code::Add2:
                case Code::Subtract:
                case Code::Mul2:
                case Code::Power:
                    if (constant(op->b)) reach(op->a);
                    if (constant(op->a)) reach(op->b);
                    break;
                case Code::Call2:
                    reach(op->a);
                    reach(op->b);
                    break;
                case Code::Subtree: break;
                default: reach(op->a); break;
            }
        }
        for (Op& op : program_.ops) {
            bool symbolic_operand = symbolic_[op.a] || (has_second_operand(op.code) && symbolic_[op.b]);
            if (op.code == Code::AddN || op.code == Code::MulN || op.code == Code::Subtree) symbolic_operand = false;
            op.fails_whole = whole[op.dst] && !symbolic_operand;
        }
    }

    bool supported_ = true;
    CompiledFunction::Program program_;
    std::unordered_map<std::string_view, std::uint32_t> input_of_name_;
    std::vector<bool> symbolic_;
    std::vector<std::uint64_t> inputs_;  // per register
    std::vector<double> constants_;  // per register: a constant's value, NaN for the others
    std::vector<std::uint32_t> absorbs_nan_;
    std::unordered_map<std::uint32_t, Slot> negation_of_;  // negation register → what it negates
    std::unordered_map<const void*, bool> mentions_;
    std::unordered_map<Expression, Slot, StructureHash> done_;
};

// Points at which a new program is compared with the reference: one
// variable above 1 and one below 0 at each, outside the domains of the
// logarithms, roots and inverse sines.  Each costs an evaluation the
// reference way, which is most of what compiling costs, and the five-point
// Gauss rule pays it on every call: two are enough to catch a program that
// computes something else.
constexpr std::array<double, 2> kProbes = {1.3247179572447458, -0.5772156649015329};

// Whether the program gives the reference's values at the probe points (to
// rounding, relative to the scale of what it computes them from).
bool agrees_with_reference(CompiledFunction::Program& program, const Expression& e,
                           std::span<const std::string> names) {
    std::vector<double> point(names.size());
    for (std::size_t p = 0; p < kProbes.size(); ++p) {
        for (std::size_t i = 0; i < point.size(); ++i) point[i] = kProbes[(p + i) % kProbes.size()];
        Outcome outcome = program.run(point, names);
        if (outcome.exit == Exit::Reference) continue;
        double expected = evaluate_at_values(e, names, point);
        if (outcome.exit == Exit::Failure) {
            if (!std::isnan(expected)) return false;
            continue;
        }
        double difference = std::fabs(outcome.value - expected);
        if (difference <= 1e-12 * std::fabs(expected)) continue;
        // Cancellation, perhaps: measured against what the value came from.
        double scale = program.rounding_scale(point, names).value_or(0.0);
        if (!(difference <= 1e-12 * scale)) return false;
    }
    return true;
}

}  // namespace

// ---- CompiledFunction ----

CompiledFunction::CompiledFunction(Expression e, std::vector<std::string> names)
    : expression_(std::move(e)), names_(std::move(names)) {
    if (!mentions_any_name(expression_, names_)) {
        // Substitution leaves the tree as it is, whatever the values.
        std::vector<double> any_point(names_.size(), 0.0);
        constant_ = evaluate_at_values(expression_, names_, any_point);
        return;
    }
    try {
        program_ = Compiler(names_).compile(expression_);
        if (program_ && !agrees_with_reference(*program_, expression_, names_)) program_.reset();
    } catch (const DepthLimitExceeded&) {
        // Too deep to compile: the reference meets the limit on its own.
        program_.reset();
    }
    values_in_order_ = program_ && program_->inputs_in_order(names_.size());
    last_op_on_y_ = values_in_order_ && names_.size() == 2 && program_->y_operation != Program::YOperation::None;
}

CompiledFunction::~CompiledFunction() = default;
CompiledFunction::CompiledFunction(CompiledFunction&&) noexcept = default;
CompiledFunction& CompiledFunction::operator=(CompiledFunction&&) noexcept = default;

double CompiledFunction::operator()(std::span<const double> values) {
    if (constant_) return *constant_;
    if (program_) {
        Outcome outcome = program_->run(values, names_);
        if (outcome.exit == Exit::Value) return outcome.value;
        if (outcome.exit == Exit::Failure) return kNaN;
    }
    return reference(values);
}

template <typename Outcome>
double CompiledFunction::value_of(const Outcome& outcome, std::span<const double> values) {
    if (outcome.exit == Exit::Value) return outcome.value;
    if (outcome.exit == Exit::Failure) return kNaN;
    return reference(values);
}

template <std::size_t N>
double CompiledFunction::at_point(std::array<double, N> values) {
    if (constant_) return *constant_;
    if (!values_in_order_) return (*this)(std::span<const double>(values));
    return value_of(program_->run_at(PointInArguments<N>{values}, names_), values);
}

double CompiledFunction::operator()(double x) { return at_point(std::array<double, 1>{x}); }

double CompiledFunction::operator()(double x, double y) {
    if (!last_op_on_y_) return at_point(std::array<double, 2>{x, y});
    Outcome outcome = program_->run_last_op_on_y(x, y, names_);
    if (outcome.exit == Exit::Value) [[likely]]
        return outcome.value;
    return value_of(outcome, std::array<double, 2>{x, y});
}

CompiledFunction::Mode CompiledFunction::mode() const {
    if (constant_) return Mode::Constant;
    return program_ ? Mode::Program : Mode::Reference;
}

double CompiledFunction::reference(std::span<const double> values) {
    ++reference_points_;
    return evaluate_at_values(expression_, names_, values);
}

}  // namespace zentrope
