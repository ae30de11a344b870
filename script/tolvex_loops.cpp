// Tolvex loops in the register form: a For or While loop whose body is only number operations runs its rounds on
// registers instead of through the statement loop, and gives every line it cannot finish back to the statement loop.
#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>
#include <vector>

#include "script/internal/tolvex_tokens.h"
#include "script/tolvex.h"
#include "script/tolvex_program.h"

namespace nTolvex {
namespace {

// The two-operand number operators of the form: every one but the power, whose long loops poll the user break.
bool IsFusedOperator(int32_t kind) {
    switch (kind) {
    case kTokMultiply:
    case kTokDivide:
    case kTokAdd:
    case kTokSubtract:
    case kTokGreater:
    case kTokLess:
    case kTokLessEqual:
    case kTokGreaterEqual:
    case kTokEqual:
    case kTokNotEqual:
    case kTokAnd:
    case kTokOr:
        return true;
    default:
        return false;
    }
}

// The number functions whose value depends on their argument alone (rnd draws, and stays with the statement loop).
bool IsPureFunction(int32_t kind) {
    return kind >= kTokSin && kind <= kTokExp;
}

class cFusedBuilder {
public:
    explicit cFusedBuilder(cFusedLoop& loop) : mLoop(loop) {}

    // The register of an operand token; false when the registers are all taken.
    bool Register(const cScriptToken& token, int32_t& reg) {
        cFusedRegister source;
        if (token.kind == kTokGlobal) {
            source.global = token.global;
            mElementGlobals = mElementGlobals || token.element;
        } else if (token.kind == kTokLocal) {
            source.slot = token.slot;
        } else {
            source.constant = token.number;
        }
        for (size_t k = 0; k < mLoop.registers.size(); ++k) {
            const cFusedRegister& known = mLoop.registers[k];
            const bool same = token.kind == kTokGlobal ? known.global == source.global
                              : token.kind == kTokLocal
                                  ? known.slot == source.slot
                                  : !known.global && known.slot < 0 &&
                                        std::signbit(known.constant) == std::signbit(source.constant) &&
                                        known.constant == source.constant;
            if (same) {
                reg = int32_t(k);
                return true;
            }
        }
        if (mLoop.registers.size() == size_t(cFusedLoop::kMaxRegisters)) {
            return false;
        }
        reg = int32_t(mLoop.registers.size());
        mLoop.registers.push_back(source);
        return true;
    }

    // An operand at tokens[t]: a lone operand, or an operand and the array token of the element it indexes.
    bool Operand(const cScriptExpression& e, size_t& t, size_t last, cFusedOperand& operand) {
        if (t >= last || !IsOperandToken(e[t]) || !Register(e[t], operand.reg)) {
            return false;
        }
        ++t;
        if (t < last && e[t].kind == kTokArray) {
            operand.array = e[t].array;
            mElements = true;
            mLoop.elementNameLength = std::max(mLoop.elementNameLength, operand.array->name.size() + 11);
            ++t;
        }
        return true;
    }

    // "target = operand", "target = operand operator operand" (postfix "T X =" or "T X Y op =") or a longer number
    // expression, the target a variable or an element. No comma may appear: every element then has exactly one index.
    bool Assignment(cScriptLine& line) {
        const cScriptExpression& e = line.expressions[0];
        const size_t n = e.size();
        if (n < 3 || e[n - 1].kind != kTokAssign) {
            return false;
        }
        cFusedLine fused;
        fused.line = &line;
        size_t t = 0;
        if (!Operand(e, t, n - 1, fused.target) || (!fused.target.array && e[0].kind == kTokNumber)) {
            return false;
        }
        const size_t valueStart = t;
        if (Operand(e, t, n - 1, fused.a) &&
            (t + 1 == n || (Operand(e, t, n - 1, fused.b) && t + 2 == n && IsFusedOperator(e[t].kind)))) {
            fused.op = t + 1 == n ? 0 : e[t].kind;
            mLoop.lines.push_back(fused);
            return true;
        }
        // Any longer expression of operands, elements and the number operators of the form.
        fused.a = cFusedOperand();
        fused.b = cFusedOperand();
        if (!Expression(e, valueStart, n - 1, fused)) {
            return false;
        }
        fused.op = cFusedLine::kExpression;
        mLoop.lines.push_back(std::move(fused));
        return true;
    }

    // The value tokens [first, last) of an assignment as steps. An element's index may be any value (a[i+1]); an
    // element of several indexes (a comma) or any operator the form does not run leaves the line to the statement
    // loop.
    bool Expression(const cScriptExpression& e, size_t first, size_t last, cFusedLine& fused) {
        int32_t depth = 0;
        for (size_t t = first; t < last; ++t) {
            const cScriptToken& token = e[t];
            cFusedStep step;
            step.kind = token.kind;
            if (IsOperandToken(token)) {
                if (++depth > cFusedLine::kMaxDepth || !Register(token, step.reg)) {
                    return false;
                }
                step.code = kCodePush;
            } else if (token.kind == kTokArray) {
                if (depth < 1) {
                    return false;
                }
                step.code = kCodeElement;
                step.array = token.array;
                mElements = true;
                mLoop.elementNameLength = std::max(mLoop.elementNameLength, step.array->name.size() + 11);
                if (!fused.expression.empty() && fused.expression.back().code == kCodePush) {
                    // The element of a register's index pushed at once.
                    step.code = kCodePushElement;
                    step.reg = fused.expression.back().reg;
                    fused.expression.back() = step;
                    continue;
                }
            } else if (token.kind == kTokMinusSign || token.kind == kTokPlusSign || token.kind == kTokAbs) {
                if (depth < 1) {
                    return false;
                }
                if (token.kind == kTokPlusSign) {
                    continue; // the value as it stands
                }
                step.code = token.kind == kTokAbs ? kCodeAbs : kCodeNegate;
            } else if (IsPureFunction(token.kind)) {
                if (depth < 1) {
                    return false;
                }
                step.code = kCodeUnary;
            } else if (!IsFusedOperator(token.kind) || --depth < 1) {
                return false;
            } else {
                const bool withRegister = !fused.expression.empty() && fused.expression.back().code == kCodePush;
                const int32_t code = token.kind == kTokAdd        ? kCodeAdd
                                     : token.kind == kTokSubtract ? kCodeSubtract
                                     : token.kind == kTokMultiply ? kCodeMultiply
                                     : token.kind == kTokDivide   ? kCodeDivide
                                                                  : kCodeOther;
                if (withRegister) {
                    // An operator right after a register's push takes the register as its right operand.
                    step.reg = fused.expression.back().reg;
                    step.code = token.kind == kTokLess           ? kCodeLessRegister
                                : token.kind == kTokGreater      ? kCodeGreaterRegister
                                : token.kind == kTokLessEqual    ? kCodeLessEqualRegister
                                : token.kind == kTokGreaterEqual ? kCodeGreaterEqualRegister
                                                                 : code + (kCodeAddRegister - kCodeAdd);
                    fused.expression.back() = step;
                    continue;
                }
                step.code = code;
            }
            fused.expression.push_back(step);
        }
        return depth == 1;
    }

    // The For line of a nested loop: its variable, a start the form computes, a stop and a step that are lone
    // operands (numbers or variables).
    bool NestedFor(cScriptLine& line) {
        const std::vector<cScriptExpression>& e = line.expressions;
        const auto lone = [](const cScriptExpression& x) {
            return x.size() == 1 && (x[0].kind == kTokNumber || x[0].kind == kTokGlobal || x[0].kind == kTokLocal);
        };
        if (!line.partner || e.size() < 3 || e[0].size() != 1 || e[1].size() < 3 || !lone(e[2]) ||
            (e.size() > 3 && !lone(e[3])) || (e[0][0].kind != kTokGlobal && e[0][0].kind != kTokLocal) ||
            e[1][0].kind != e[0][0].kind || e[1][0].global != e[0][0].global || e[1][0].slot != e[0][0].slot ||
            e[1].back().kind != kTokAssign) {
            return false;
        }
        cFusedLine fused;
        fused.line = &line;
        fused.op = cFusedLine::kForStart;
        cScriptToken one;
        one.kind = kTokNumber;
        one.number = 1.0;
        if (!Register(e[0][0], fused.target.reg) || !Register(e[2][0], fused.a.reg) ||
            !Register(e.size() > 3 ? e[3][0] : one, fused.b.reg) || !Expression(e[1], 1, e[1].size() - 1, fused)) {
            return false;
        }
        mLoop.lines.push_back(std::move(fused));
        return true;
    }

    // v = f(operands) where the function's first line returns one number operation on its parameters, on globals
    // or on numbers: the operation runs on the registers of the call's operands.
    bool Call(cScriptLine& line) {
        const cScriptExpression& e = line.expressions[0];
        const size_t n = e.size();
        const cScriptFunction* function = e[n - 2].function;
        const cScriptLine* body = function->line->next;
        if (line.runKind != kRunQuickCall || !body || body->kind != kKindReturn || body->runKind != kRunQuickReturn ||
            (body->quick.op != 0 && !IsFusedOperator(body->quick.op))) {
            return false;
        }
        std::vector<int32_t> arguments;
        for (size_t t = 1; t + 2 < n; ++t) {
            if (e[t].kind != kTokComma) {
                int32_t reg;
                if (!Register(e[t], reg)) {
                    return false;
                }
                arguments.push_back(reg);
            }
        }
        cFusedLine fused;
        fused.line = &line;
        fused.steps = 3;
        fused.wholeReturn = true;
        if (!Register(e[0], fused.target.reg)) {
            return false;
        }
        const cScriptExpression& r = body->expressions[0];
        const auto parameterOrOperand = [&](const cScriptToken& token, int32_t& reg) {
            if (token.kind == kTokLocal) {
                if (token.slot >= function->parameterCount) {
                    return false; // a declared local holds the empty text
                }
                reg = arguments[size_t(token.slot)];
                return true;
            }
            return Register(token, reg);
        };
        if (!parameterOrOperand(r[0], fused.a.reg)) {
            return false;
        }
        if (body->quick.op != 0) {
            if (!parameterOrOperand(r[1], fused.b.reg)) {
                return false;
            }
            fused.op = body->quick.op;
        }
        mLoop.calls = true;
        mLoop.lines.push_back(fused);
        return true;
    }

    // An element may stand for a global the registers hold (a.1 named in the loop beside a[i]): such a loop keeps
    // the statement loop.
    bool Aliased() const { return mElements && mElementGlobals; }

private:
    cFusedLoop& mLoop;
    bool mElements = false;
    bool mElementGlobals = false;
};

// The number of an element whose index a register holds; false when the element is absent or holds a text, or
// when the number names no element.
[[gnu::always_inline]] inline bool ElementAt(const cScriptArray& array, uint32_t index, double& number) {
    // The run of elements side by side first, where an element is never absent.
    if (index - array.flatFirst < array.flatCount) {
        const cScriptValue& flat = array.flat[index];
        number = flat.number;
        return !flat.isText;
    }
    const cScriptValue* element = cScriptGlobals::Element(array, index);
    if (!element || element->isText) {
        return false;
    }
    number = element->number;
    return true;
}
[[gnu::always_inline]] inline bool ElementValue(const cScriptArray& array, double indexNumber, double& number) {
    uint32_t index;
    return ElementIndex(indexNumber, index) && ElementAt(array, index, number);
}

// The loop's variable beside its number as a whole number of 64 bits, while the rounds may keep it so (see
// FusedRounds); kNotWhole, which never names an element, while they may not.
constexpr int64_t kNotWhole = -1;

// The index of an element that a register names: that of the loop's variable at once while it is a whole number,
// without the conversion of its number, which every element of the round would wait for.
[[gnu::always_inline]] inline bool RegisterIndex(const double* r, int32_t reg, int32_t counter, int64_t whole,
                                                 uint32_t& index) {
    if (reg == counter && uint64_t(whole) < 2147483647u) {
        index = uint32_t(whole);
        return true;
    }
    return ElementIndex(r[reg], index);
}
[[gnu::always_inline]] inline bool RegisterElement(const cScriptArray& array, const double* r, int32_t reg,
                                                   int32_t counter, int64_t whole, double& number) {
    uint32_t index;
    return RegisterIndex(r, reg, counter, whole, index) && ElementAt(array, index, number);
}

// A number stored into an element, which is made when absent.
[[gnu::always_inline]] inline void StoreElement(cScriptProgram& program, cScriptArray& array, uint32_t index,
                                                double v) {
    if (index - array.flatFirst < array.flatCount) {
        array.flat[index].SetNumber(v);
        return;
    }
    cScriptValue* element = cScriptGlobals::Element(array, index);
    if (!element) {
        element = program.globals.AddElement(array, index);
    }
    element->SetNumber(v);
}

// An If's condition of a register or an element compared with a register (quickCondition 2) by the comparison
// Code, its steps' code, without making its value; false where the statement loop must run the line.
template <int32_t Code>
[[gnu::always_inline]] inline bool ComparedCondition(const cFusedLine& f, const double* r, int32_t counter,
                                                     int64_t whole, bool& holds) {
    const cFusedStep* s = f.expression.data();
    double v;
    if (s[0].code == kCodePush) {
        v = r[s[0].reg];
    } else if (!RegisterElement(*s[0].array, r, s[0].reg, counter, whole, v)) {
        return false;
    }
    const double b = r[s[1].reg];
    holds = Code == kCodeLessRegister      ? v < b
            : Code == kCodeGreaterRegister ? v > b
            : Code == kCodeLessEqualRegister ? v <= b
                                             : v >= b;
    return true;
}

// The value of a line's steps; false where the statement loop must run the line (an element absent or holding a
// text, an index that names no element, a failing operator). The top value stays in a register of the processor
// and only the values below it go to memory: a chain of operations then waits for no store and load at each step.
// Elements indexed by the loop's variable (counter, as a whole number whole; see RegisterIndex) take its index without
// the conversion of its number.
[[gnu::always_inline]] inline bool StepsValue(const std::vector<cFusedStep>& steps, const double* r, double& value,
                                              int32_t counter = -1, int64_t whole = kNotWhole) {
    double below[cFusedLine::kMaxDepth + 1]; // the first push moves an unset top into below[0], never read
    int32_t top = -1;
    double v = 0.0;
    for (const cFusedStep& step : steps) {
        switch (step.code) {
        case kCodePush:
            below[++top] = v;
            v = r[step.reg];
            break;
        case kCodeElement: {
            double element;
            if (!ElementValue(*step.array, v, element)) {
                return false;
            }
            v = element;
            break;
        }
        case kCodeNegate:
            v = -v;
            break;
        case kCodeAbs:
            v = std::fabs(v);
            break;
        case kCodeUnary:
            v = UnaryNumber(step.kind, v);
            break;
        case kCodeAdd:
            v = below[top--] + v;
            break;
        case kCodeSubtract:
            v = below[top--] - v;
            break;
        case kCodeMultiply:
            v = below[top--] * v;
            break;
        case kCodePushElement: {
            double element;
            if (!RegisterElement(*step.array, r, step.reg, counter, whole, element)) {
                return false;
            }
            below[++top] = v;
            v = element;
            break;
        }
        case kCodeDivide:
            if (v == 0.0) {
                return false; // as BinaryNumber fails
            }
            v = below[top--] / v;
            break;
        case kCodeDivideRegister:
            if (r[step.reg] == 0.0) {
                return false;
            }
            v /= r[step.reg];
            break;
        case kCodeOther: {
            // The result apart from v, whose address would keep it out of the processor's registers.
            double result;
            if (!BinaryNumber(step.kind, below[top--], v, result)) {
                return false;
            }
            v = result;
            break;
        }
        case kCodeAddRegister:
            v += r[step.reg];
            break;
        case kCodeSubtractRegister:
            v -= r[step.reg];
            break;
        case kCodeMultiplyRegister:
            v *= r[step.reg];
            break;
        case kCodeLessRegister:
            v = v < r[step.reg] ? 1.0 : 0.0;
            break;
        case kCodeGreaterRegister:
            v = v > r[step.reg] ? 1.0 : 0.0;
            break;
        case kCodeLessEqualRegister:
            v = v <= r[step.reg] ? 1.0 : 0.0;
            break;
        case kCodeGreaterEqualRegister:
            v = v >= r[step.reg] ? 1.0 : 0.0;
            break;
        default: {
            // The result apart from v, whose address would keep it out of the processor's registers.
            double result;
            if (!BinaryNumber(step.kind, v, r[step.reg], result)) {
                return false;
            }
            v = result;
            break;
        }
        }
    }
    value = v;
    return true;
}

// The value of a line's three-address form (see cFusedOp), its scratch places in r past the registers; false where
// its steps would fail.
[[gnu::always_inline]] inline bool OpsValue(const cFusedLine& f, double* r, double& value, int32_t counter,
                                            int64_t whole) {
    double v = f.opCount == 0 ? r[f.result] : 0.0;
    for (const cFusedOp *o = f.ops, *end = f.ops + f.opCount; o != end; ++o) {
        const cFusedOp& op = *o;
        switch (op.code) {
#define TOLVEX_OP(base, body)                                                                                          \
    case base * 3: {                                                                                                 \
        const double a = r[op.a];                                                                                    \
        [[maybe_unused]] const double b = r[op.b];                                                                   \
        body;                                                                                                        \
        break;                                                                                                       \
    }                                                                                                                \
    case base * 3 + 1: {                                                                                             \
        const double a = v;                                                                                          \
        [[maybe_unused]] const double b = r[op.b];                                                                   \
        body;                                                                                                        \
        break;                                                                                                       \
    }                                                                                                                \
    case base * 3 + 2: {                                                                                             \
        const double a = r[op.a];                                                                                    \
        [[maybe_unused]] const double b = v;                                                                         \
        body;                                                                                                        \
        break;                                                                                                       \
    }
            TOLVEX_OP(kOpAdd, v = a + b)
            TOLVEX_OP(kOpSubtract, v = a - b)
            TOLVEX_OP(kOpMultiply, v = a * b)
            TOLVEX_OP(kOpDivide, if (b == 0.0) { return false; } v = a / b)
            TOLVEX_OP(kOpLess, v = a < b ? 1.0 : 0.0)
            TOLVEX_OP(kOpGreater, v = a > b ? 1.0 : 0.0)
            TOLVEX_OP(kOpLessEqual, v = a <= b ? 1.0 : 0.0)
            TOLVEX_OP(kOpGreaterEqual, v = a >= b ? 1.0 : 0.0)
            TOLVEX_OP(kOpEqual, v = a == b ? 1.0 : 0.0)
            TOLVEX_OP(kOpNotEqual, v = a != b ? 1.0 : 0.0)
            TOLVEX_OP(kOpAnd, v = a != 0.0 && b != 0.0 ? 1.0 : 0.0)
            TOLVEX_OP(kOpOr, v = a != 0.0 || b != 0.0 ? 1.0 : 0.0)
            // Results apart from v, whose address would keep it out of the processor's registers.
            TOLVEX_OP(kOpOther, double out; if (!BinaryNumber(op.kind, a, b, out)) { return false; } v = out)
            TOLVEX_OP(kOpNegate, v = -a)
            TOLVEX_OP(kOpAbs, v = std::fabs(a))
            TOLVEX_OP(kOpUnary, v = UnaryNumber(op.kind, a))
#undef TOLVEX_OP
        case kOpElement * 3: {
            double element;
            if (!RegisterElement(*op.array, r, op.a, counter, whole, element)) {
                return false;
            }
            v = element;
            break;
        }
        default:
            __builtin_unreachable();
        }
        r[op.dst] = v;
    }
    value = v;
    return true;
}

[[gnu::always_inline]] inline bool ExpressionValue(const cFusedLine& f, double* r, double& value,
                                                   int32_t counter = -1, int64_t whole = kNotWhole) {
    return OpsValue(f, r, value, counter, whole);
}

// The shape of an If's condition (see cFusedLine::quickCondition).
int32_t QuickCondition(const std::vector<cFusedStep>& steps) {
    const bool operand = !steps.empty() && (steps[0].code == kCodePush || steps[0].code == kCodePushElement);
    if (operand && steps.size() == 1) {
        return 1;
    }
    if (operand && steps.size() == 2 && steps[1].code >= kCodeLessRegister &&
        steps[1].code <= kCodeGreaterEqualRegister) {
        return 2;
    }
    return 0;
}

// An If's condition, as its steps compute it.
[[gnu::always_inline]] inline bool ConditionValue(const cFusedLine& f, double* r, int32_t counter, int64_t whole,
                                                  double& value) {
    if (f.quickCondition == 0) {
        return ExpressionValue(f, r, value, counter, whole);
    }
    const cFusedStep* s = f.expression.data();
    double v;
    if (s[0].code == kCodePush) {
        v = r[s[0].reg];
    } else if (!RegisterElement(*s[0].array, r, s[0].reg, counter, whole, v)) {
        return false;
    }
    if (f.quickCondition == 2) {
        const double b = r[s[1].reg];
        switch (s[1].code) {
        case kCodeLessRegister:
            v = v < b ? 1.0 : 0.0;
            break;
        case kCodeGreaterRegister:
            v = v > b ? 1.0 : 0.0;
            break;
        case kCodeLessEqualRegister:
            v = v <= b ? 1.0 : 0.0;
            break;
        default:
            v = v >= b ? 1.0 : 0.0;
            break;
        }
    }
    value = v;
    return true;
}

// The number an operand holds; false for an element that is absent or holds a text, or whose index names none.
[[gnu::always_inline]] inline bool OperandValue(const cFusedOperand& operand, const double* r, int32_t counter,
                                                int64_t whole, double& number) {
    if (!operand.array) {
        number = r[operand.reg];
        return true;
    }
    return RegisterElement(*operand.array, r, operand.reg, counter, whole, number);
}

bool IsIdiomOperator(int32_t op) {
    return op == kTokAdd || op == kTokSubtract || op == kTokMultiply;
}

// v = v op y, y a longer expression that does not read v, in a loop of that one line whose variable, stop and step
// are the registers given (none of them v): the steps of y and the operator. False for any other line.
bool AccumulatedExpression(const cFusedLine& f, int32_t counter, int32_t stop, int32_t step,
                           std::vector<cFusedStep>& inner, int32_t& op) {
    const int32_t t = f.target.reg;
    if (f.op != cFusedLine::kExpression || f.target.array || t == counter || t == stop || t == step ||
        f.expression.size() < 3) {
        return false;
    }
    // The first step pushes v, the last applies the operator to v and y; the steps between make one value above v
    // and never take v itself: every step but a push works on values above v, the operators of two stack values on
    // two of them.
    const cFusedStep& first = f.expression.front();
    const cFusedStep& last = f.expression.back();
    op = last.code == kCodeAdd        ? kTokAdd
         : last.code == kCodeSubtract ? kTokSubtract
         : last.code == kCodeMultiply ? kTokMultiply
                                      : 0;
    bool separate = true;
    int32_t depth = 1;
    for (size_t k = 1; k + 1 < f.expression.size(); ++k) {
        const cFusedStep& s = f.expression[k];
        const bool push = s.code == kCodePush || s.code == kCodePushElement;
        const bool reads = push || s.code >= kCodeAddRegister;
        const bool pops = s.code >= kCodeAdd && s.code <= kCodeOther;
        separate = separate && !(reads && s.reg == t) && (push || depth >= (pops ? 3 : 2));
        depth += push ? 1 : pops ? -1 : 0;
    }
    if (first.code != kCodePush || first.reg != t || op == 0 || !separate || depth != 2) {
        return false;
    }
    inner.assign(f.expression.begin() + 1, f.expression.end() - 1);
    return true;
}

// The loops of one line that a loop of their own runs (see eFusedIdiom).
void ClassifyIdiom(cFusedLoop& loop) {
    if (loop.lines.size() != 1) {
        return;
    }
    const cFusedLine& f = loop.lines[0];
    const int32_t t = f.target.reg;
    // The registers that stay as they are over the loop: neither the loop variable nor the assigned one.
    const auto unchanged = [&](int32_t reg) { return reg != loop.counter && (f.target.array || reg != t); };
    if (!unchanged(loop.stop) || !unchanged(loop.step)) {
        return;
    }
    if (AccumulatedExpression(f, loop.counter, loop.stop, loop.step, loop.accumulated.expression,
                              loop.accumulateOperator)) {
        loop.accumulated.line = f.line;
        loop.idiom = kIdiomAccumulateExpression;
        return;
    }
    if (f.op < 0) {
        return;
    }
    if (!f.target.array && t != loop.counter && IsIdiomOperator(f.op) && !f.a.array && f.a.reg == t &&
        (f.b.reg == loop.counter || unchanged(f.b.reg)) && (!f.b.array || f.b.reg == loop.counter)) {
        loop.idiom = kIdiomAccumulate;
    } else if (f.target.array && f.target.reg == loop.counter && !f.a.array && f.a.reg == loop.counter &&
               !f.wholeReturn && (f.op == 0 || (IsIdiomOperator(f.op) && !f.b.array && unchanged(f.b.reg)))) {
        loop.idiom = kIdiomFill;
    } else if (f.target.array && f.target.reg == loop.counter && !f.a.array && f.op == 0 && !f.wholeReturn &&
               unchanged(f.a.reg)) {
        loop.idiom = kIdiomFillValue;
    }
}

// Counts statements as the statement loop would, one by one once the next look at the step limit or the clock is
// due; the new step count. A run that must stop there has its user break set.
[[gnu::noinline]] int64_t CountStepsSlowly(cScriptProgram& program, int64_t steps, int32_t count) {
    const cScriptLimits& limits = GetScriptLimits();
    for (int32_t k = 0; k < count; ++k) {
        if (++steps >= program.nextStepCheck) {
            program.steps = steps;
            if (CheckStepsSlowly(program, limits)) {
                program.userBreak = true;
                break;
            }
        }
    }
    return steps;
}

// False when the run must stop.
[[gnu::always_inline]] inline bool CountSteps(cScriptProgram& program, int64_t& steps, int64_t& nextCheck,
                                              int32_t count) {
    if (steps + count < nextCheck) {
        steps += count;
        return true;
    }
    steps = CountStepsSlowly(program, steps, count);
    nextCheck = program.nextStepCheck;
    return !program.userBreak;
}

// Counts an assignment line's statements, the End it goes past included (see cFusedLine::passed); when the next
// look at the step limit falls within them, the line counts its own alone and the End runs after it. False when
// the run must stop.
template <bool Branches>
[[gnu::always_inline]] inline bool CountLine(cScriptProgram& program, int64_t& steps, int64_t& nextCheck,
                                             const cFusedLine& f, const cFusedLine*& line) {
    if (steps + f.steps < nextCheck) {
        steps += f.steps;
        return true;
    }
    int32_t own = f.steps;
    if (Branches && f.passed != 0) {
        line = &f + 1;
        own -= f.passed;
    }
    return CountSteps(program, steps, nextCheck, own);
}

template <int32_t Op> [[gnu::always_inline]] inline double Apply(double a, double b) {
    return Op == kTokAdd ? a + b : Op == kTokSubtract ? a - b : Op == kTokMultiply ? a * b : a;
}

// The whole-number form of a returned number (see ReturnWholeNumber); false when the Return gives a text instead.
[[gnu::always_inline]] inline bool WholeReturn(double& v) {
    const double a = std::fabs(v);
    if (!(a < 2147483647.0)) {
        return false;
    }
    const double whole = double(int64_t(a));
    if (!(a - whole < 0.000001)) {
        return false;
    }
    if (a != whole || a == 0.0) {
        v = double(int32_t(v));
    }
    return true;
}

[[gnu::always_inline]] inline bool Again(double next, double stop, double step) {
    return (next < stop && step > 0.0) || (next > stop && step < 0.0) || next == stop;
}

// v = v op x. B: 0 the loop variable, 1 a value the loop does not change, 2 the element the loop variable indexes.
// The line where the statement loop goes on; r holds the registers as they stand.
template <int32_t Op, int32_t B>
cScriptLine* RunAccumulate(cScriptProgram& program, const cFusedLoop& loop, double* r, int64_t& stepsOut,
                           int64_t& nextCheckOut) {
    int64_t steps = stepsOut; // in registers over the rounds (see RunFusedRounds)
    int64_t nextCheck = nextCheckOut;
    const cFusedLine& f = loop.lines[0];
    double counter = r[loop.counter];
    double acc = r[f.target.reg];
    const double unchanged = r[f.b.reg];
    const double stop = r[loop.stop];
    const double step = r[loop.step];
    const bool whole = f.wholeReturn;
    cScriptLine* resume;
    for (;;) {
        double b = B == 0 ? counter : unchanged;
        if (B == 2 && !ElementValue(*f.b.array, counter, b)) {
            resume = f.line;
            break;
        }
        double v = Apply<Op>(acc, b);
        if (whole && !WholeReturn(v)) {
            resume = f.line;
            break;
        }
        if (!CountSteps(program, steps, nextCheck, f.steps)) {
            resume = f.line;
            break;
        }
        acc = v;
        if (!CountSteps(program, steps, nextCheck, 1)) {
            resume = loop.end;
            break;
        }
        counter += step;
        if (!Again(counter, stop, step)) {
            resume = loop.end->next;
            break;
        }
    }
    r[loop.counter] = counter;
    r[f.target.reg] = acc;
    stepsOut = steps;
    nextCheckOut = nextCheck;
    return resume;
}

// The Op of RunFill for e[i] = x.
constexpr int32_t kFillValue = -1;

// e[i] = i op x, e[i] = i, or e[i] = x.
template <int32_t Op>
cScriptLine* RunFill(cScriptProgram& program, const cFusedLoop& loop, double* r, int64_t& stepsOut,
                     int64_t& nextCheckOut) {
    int64_t steps = stepsOut; // in registers over the rounds (see RunFusedRounds)
    int64_t nextCheck = nextCheckOut;
    const cFusedLine& f = loop.lines[0];
    cScriptArray& array = *f.target.array;
    double counter = r[loop.counter];
    const double unchanged = r[Op == kFillValue ? f.a.reg : f.b.reg];
    const double stop = r[loop.stop];
    const double step = r[loop.step];
    cScriptLine* resume;
    for (;;) {
        const double v = Op == kFillValue ? unchanged : Apply<Op>(counter, unchanged);
        uint32_t index;
        if (!ElementIndex(counter, index)) {
            resume = f.line;
            break;
        }
        if (!CountSteps(program, steps, nextCheck, f.steps)) {
            resume = f.line;
            break;
        }
        cScriptValue* element = cScriptGlobals::Element(array, index);
        if (!element) {
            element = program.globals.AddElement(array, index);
        }
        cScriptValue& target = *element;
        target.SetNumber(v);
        if (!CountSteps(program, steps, nextCheck, 1)) {
            resume = loop.end;
            break;
        }
        counter += step;
        if (!Again(counter, stop, step)) {
            resume = loop.end->next;
            break;
        }
    }
    r[loop.counter] = counter;
    stepsOut = steps;
    nextCheckOut = nextCheck;
    return resume;
}

// v = v op y, y a longer expression that does not read v: v stays in a register of the processor over the rounds.
template <int32_t Op>
cScriptLine* RunAccumulateExpression(cScriptProgram& program, const cFusedLoop& loop, double* r, int64_t& stepsOut,
                                     int64_t& nextCheckOut) {
    int64_t steps = stepsOut; // in registers over the rounds (see RunFusedRounds)
    int64_t nextCheck = nextCheckOut;
    const cFusedLine& f = loop.lines[0];
    const cFusedLine& y = loop.accumulated;
    double acc = r[f.target.reg];
    const double stop = r[loop.stop];
    const double step = r[loop.step];
    cScriptLine* resume;
    for (;;) {
        double x;
        if (!ExpressionValue(y, r, x)) {
            resume = f.line;
            break;
        }
        const double v = Apply<Op>(acc, x);
        if (!CountSteps(program, steps, nextCheck, f.steps)) {
            resume = f.line;
            break;
        }
        acc = v;
        if (!CountSteps(program, steps, nextCheck, 1)) {
            resume = loop.end;
            break;
        }
        const double next = r[loop.counter] + step;
        r[loop.counter] = next;
        if (!Again(next, stop, step)) {
            resume = loop.end->next;
            break;
        }
    }
    r[f.target.reg] = acc;
    stepsOut = steps;
    nextCheckOut = nextCheck;
    return resume;
}

template <int32_t Op>
cScriptLine* RunAccumulateOf(cScriptProgram& program, const cFusedLoop& loop, double* r, int64_t& steps,
                             int64_t& nextCheck) {
    const cFusedOperand& b = loop.lines[0].b;
    if (b.array) {
        return RunAccumulate<Op, 2>(program, loop, r, steps, nextCheck);
    }
    return b.reg == loop.counter ? RunAccumulate<Op, 0>(program, loop, r, steps, nextCheck)
                                 : RunAccumulate<Op, 1>(program, loop, r, steps, nextCheck);
}

cScriptLine* RunIdiom(cScriptProgram& program, const cFusedLoop& loop, double* r, int64_t& steps, int64_t& nextCheck) {
    const int32_t op = loop.lines[0].op;
    if (loop.idiom == kIdiomAccumulate) {
        switch (op) {
        case kTokAdd:
            return RunAccumulateOf<kTokAdd>(program, loop, r, steps, nextCheck);
        case kTokSubtract:
            return RunAccumulateOf<kTokSubtract>(program, loop, r, steps, nextCheck);
        default:
            return RunAccumulateOf<kTokMultiply>(program, loop, r, steps, nextCheck);
        }
    }
    if (loop.idiom == kIdiomAccumulateExpression) {
        switch (loop.accumulateOperator) {
        case kTokAdd:
            return RunAccumulateExpression<kTokAdd>(program, loop, r, steps, nextCheck);
        case kTokSubtract:
            return RunAccumulateExpression<kTokSubtract>(program, loop, r, steps, nextCheck);
        default:
            return RunAccumulateExpression<kTokMultiply>(program, loop, r, steps, nextCheck);
        }
    }
    if (loop.idiom == kIdiomFillValue) {
        return RunFill<kFillValue>(program, loop, r, steps, nextCheck);
    }
    switch (op) {
    case kTokAdd:
        return RunFill<kTokAdd>(program, loop, r, steps, nextCheck);
    case kTokSubtract:
        return RunFill<kTokSubtract>(program, loop, r, steps, nextCheck);
    case kTokMultiply:
        return RunFill<kTokMultiply>(program, loop, r, steps, nextCheck);
    default:
        return RunFill<0>(program, loop, r, steps, nextCheck);
    }
}

// The rounds of a nested loop of one line v = v op y, entered from its For line (forLine, then the line, then the
// End): v in a register of the processor. Null when the loop has ended; else the line where the statement loop goes
// on, with the registers as they stand.
template <int32_t Op>
cScriptLine* RunNestedAccumulateOf(cScriptProgram& program, const cFusedLine* forLine, double* r, int64_t& stepsOut,
                                   int64_t& nextCheckOut) {
    int64_t steps = stepsOut; // in registers over the rounds (see RunFusedRounds)
    int64_t nextCheck = nextCheckOut;
    const cFusedLine& f = forLine[1];
    const cFusedLine& end = forLine[2];
    const int32_t counter = forLine->target.reg;
    const double stop = r[forLine->a.reg];
    const double step = r[forLine->b.reg];
    double acc = r[f.target.reg];
    cScriptLine* resume = nullptr;
    for (;;) {
        double x;
        if (!StepsValue(forLine->accumulated, r, x)) {
            resume = f.line;
            break;
        }
        const double v = Apply<Op>(acc, x);
        if (!CountSteps(program, steps, nextCheck, f.steps)) {
            resume = f.line;
            break;
        }
        acc = v;
        if (!CountSteps(program, steps, nextCheck, end.steps)) {
            resume = end.line;
            break;
        }
        const double next = r[counter] + step;
        r[counter] = next;
        if (!Again(next, stop, step)) {
            break;
        }
    }
    r[f.target.reg] = acc;
    stepsOut = steps;
    nextCheckOut = nextCheck;
    return resume;
}

// The rounds of a nested loop of one line e[i] = x, entered from its For line as RunNestedAccumulateOf is.
cScriptLine* RunNestedFill(cScriptProgram& program, const cFusedLine* forLine, double* r, int64_t& stepsOut,
                           int64_t& nextCheckOut) {
    int64_t steps = stepsOut; // in registers over the rounds (see RunFusedRounds)
    int64_t nextCheck = nextCheckOut;
    const cFusedLine& f = forLine[1];
    const cFusedLine& end = forLine[2];
    cScriptArray& array = *f.target.array;
    const int32_t counterRegister = forLine->target.reg;
    double counter = r[counterRegister];
    const double value = r[f.a.reg];
    const double stop = r[forLine->a.reg];
    const double step = r[forLine->b.reg];
    cScriptLine* resume = nullptr;
    for (;;) {
        uint32_t index;
        if (!ElementIndex(counter, index) || !CountSteps(program, steps, nextCheck, f.steps)) {
            resume = f.line;
            break;
        }
        cScriptValue* element = cScriptGlobals::Element(array, index);
        if (!element) {
            element = program.globals.AddElement(array, index);
        }
        element->SetNumber(value);
        if (!CountSteps(program, steps, nextCheck, end.steps)) {
            resume = end.line;
            break;
        }
        counter += step;
        if (!Again(counter, stop, step)) {
            break;
        }
    }
    r[counterRegister] = counter;
    stepsOut = steps;
    nextCheckOut = nextCheck;
    return resume;
}

cScriptLine* RunNestedAccumulate(cScriptProgram& program, const cFusedLine* forLine, double* r, int64_t& steps,
                                 int64_t& nextCheck) {
    switch (forLine->accumulateOperator) {
    case kTokAdd:
        return RunNestedAccumulateOf<kTokAdd>(program, forLine, r, steps, nextCheck);
    case kTokSubtract:
        return RunNestedAccumulateOf<kTokSubtract>(program, forLine, r, steps, nextCheck);
    default:
        return RunNestedAccumulateOf<kTokMultiply>(program, forLine, r, steps, nextCheck);
    }
}

// The rounds of a loop in the register form until a line must go to the statement loop or the loop ends; the line
// where the statement loop goes on. Branches: the body holds If and Else lines, and lines are taken by index.
// Kept: no line assigns the For loop's variable, which steps on in a register of the processor (and is stored for the
// lines that read it), so that no round's End waits for the store and load of the one before.
template <bool Branches, bool While, bool Kept, bool Moves>
[[gnu::always_inline]] inline cScriptLine* FusedRounds(cScriptProgram& program, const cFusedLoop& loop, double* r,
                                                       int64_t& steps, int64_t& nextCheck) {
    double counter = Kept ? r[loop.counter] : 0.0;
    // While the variable and the step are whole numbers below 2^31 and no line assigns the step, the variable also
    // steps on as a whole number: its numbers stay exact (every one lies between the start and the current one), and
    // an element it indexes waits for no conversion of the number.
    const int32_t counterReg = Kept ? loop.counter : -1;
    int64_t whole = kNotWhole;
    int64_t wholeStep = 0;
    // A step that no line assigns, read once for the rounds.
    const bool stepOnce = Kept && !While && loop.stepKept;
    const double keptStep = stepOnce ? r[loop.step] : 0.0;
    if (Kept && !While && loop.stepKept) {
        const double step = keptStep;
        if (std::fabs(counter) < 2147483648.0 && std::fabs(step) < 2147483648.0 &&
            double(int64_t(counter)) == counter && double(int64_t(step)) == step) {
            whole = int64_t(counter);
            wholeStep = int64_t(step);
        }
    }
    const cFusedLine* const lines = loop.lines.data();
    const cFusedLine* const last = lines + loop.lines.size();
    // A stop that stays the same over the rounds, computed once (when it cannot be, at every End as it stands).
    double unchangedStop = 0.0;
    const bool stopOnce = !While && loop.stopUnchanged && ExpressionValue(loop.stopLine, r, unchangedStop);
    for (;;) {
        for (const cFusedLine* line = lines; line != last;) {
            const cFusedLine& f = *line;
            // One switch takes every kind of line with branches to its path, the commonest assignments included;
            // without those paths one test takes the assignments past the other kinds.
            const bool other = f.op < 0 && f.op != cFusedLine::kExpression;
            switch (Branches ? (Moves || other ? f.path : kMoveAny) : Moves ? f.move : kMoveAny) {
            case kPathForStart: {
                if constexpr (!Branches) {
                    __builtin_unreachable();
                }
                // A nested loop's For line: its variable takes the start, and the loop is entered or passed by.
                double start;
                if (!ExpressionValue(f, r, start) || !CountSteps(program, steps, nextCheck, f.steps)) {
                    return f.line;
                }
                r[f.target.reg] = start;
                if (!Again(start, r[f.a.reg], r[f.b.reg])) {
                    line = lines + f.jump;
                } else if (!f.fillValue && f.accumulateOperator == 0) {
                    line = line + 1;
                } else {
                    // The nested loop counts in copies: the counts of these rounds never leave the processor's
                    // registers for memory.
                    int64_t nestedSteps = steps;
                    int64_t nestedCheck = nextCheck;
                    cScriptLine* const resume = f.fillValue
                                                    ? RunNestedFill(program, line, r, nestedSteps, nestedCheck)
                                                    : RunNestedAccumulate(program, line, r, nestedSteps, nestedCheck);
                    steps = nestedSteps;
                    nextCheck = nestedCheck;
                    if (resume) {
                        return resume;
                    }
                    line = line + 3; // past the nested loop's End
                }
                continue;
            }
            case kPathForEnd: {
                if constexpr (!Branches) {
                    __builtin_unreachable();
                }
                if (!CountSteps(program, steps, nextCheck, f.steps)) {
                    return f.line;
                }
                const double step = r[f.b.reg];
                const double next = r[f.target.reg] + step;
                r[f.target.reg] = next;
                line = Again(next, r[f.a.reg], step) ? lines + f.jump : line + 1;
                continue;
            }
            case kPathBranch: {
                if constexpr (!Branches) {
                    __builtin_unreachable();
                }
                double condition = 0.0;
                if (f.op == cFusedLine::kIf && !ConditionValue(f, r, counterReg, whole, condition)) {
                    return f.line;
                }
                if (!CountSteps(program, steps, nextCheck, f.steps)) {
                    return f.line;
                }
                const bool onward = f.op == cFusedLine::kNothing || (f.op == cFusedLine::kIf && condition != 0.0);
                if (While && !onward && f.jump > loop.lines.size()) {
                    return loop.end->next;
                }
                line = onward ? line + 1 : lines + f.jump;
                continue;
            }
#define TOLVEX_COMPARED_IF(path, code)                                                                                \
    case path: {                                                                                                     \
        if constexpr (!Branches) {                                                                                   \
            __builtin_unreachable();                                                                                 \
        }                                                                                                            \
        bool holds = false;                                                                                          \
        if (!ComparedCondition<code>(f, r, counterReg, whole, holds) ||                                              \
            !CountSteps(program, steps, nextCheck, f.steps)) {                                                       \
            return f.line;                                                                                           \
        }                                                                                                            \
        if (While && !holds && f.jump > loop.lines.size()) {                                                         \
            return loop.end->next;                                                                                   \
        }                                                                                                            \
        line = holds ? line + 1 : lines + f.jump;                                                                    \
        continue;                                                                                                    \
    }
            // An If comparing a register or an element with a register, by a path for each comparison.
            TOLVEX_COMPARED_IF(kPathIfLess, kCodeLessRegister)
            TOLVEX_COMPARED_IF(kPathIfGreater, kCodeGreaterRegister)
            TOLVEX_COMPARED_IF(kPathIfLessEqual, kCodeLessEqualRegister)
            TOLVEX_COMPARED_IF(kPathIfGreaterEqual, kCodeGreaterEqualRegister)
#undef TOLVEX_COMPARED_IF
            // The commonest assignments by paths of their own, in the general path's order: the value read, the
            // element's index taken, the line counted, the value stored.
            case kMoveRegisters: {
                line += Branches ? f.advance : 1;
                const double a = r[f.a.reg];
                const double b = r[f.b.reg];
                const double v = f.op == 0 ? a : f.op == kTokAdd ? a + b : f.op == kTokSubtract ? a - b : a * b;
                if (!CountLine<Branches>(program, steps, nextCheck, f, line)) {
                    return f.line;
                }
                r[f.target.reg] = v;
                continue;
            }
            case kMoveFromElement: {
                line += Branches ? f.advance : 1;
                double v;
                if (!RegisterElement(*f.a.array, r, f.a.reg, counterReg, whole, v) ||
                    !CountLine<Branches>(program, steps, nextCheck, f, line)) {
                    return f.line;
                }
                r[f.target.reg] = v;
                continue;
            }
            case kMoveToElement: {
                line += Branches ? f.advance : 1;
                uint32_t index;
                if (!RegisterIndex(r, f.target.reg, counterReg, whole, index) ||
                    !CountLine<Branches>(program, steps, nextCheck, f, line)) {
                    return f.line;
                }
                StoreElement(program, *f.target.array, index, r[f.a.reg]);
                continue;
            }
            case kMoveElementToElement: {
                line += Branches ? f.advance : 1;
                double v;
                uint32_t index;
                if (!RegisterElement(*f.a.array, r, f.a.reg, counterReg, whole, v) ||
                    !RegisterIndex(r, f.target.reg, counterReg, whole, index) ||
                    !CountLine<Branches>(program, steps, nextCheck, f, line)) {
                    return f.line;
                }
                StoreElement(program, *f.target.array, index, v);
                continue;
            }
            default:
                break;
            }
            line += Branches ? f.advance : 1;
            if (!Branches && f.op == cFusedLine::kNothing) {
                if (!CountSteps(program, steps, nextCheck, f.steps)) {
                    return f.line;
                }
                continue;
            }
            double v;
            if (f.op == cFusedLine::kExpression) {
                if (!ExpressionValue(f, r, v, counterReg, whole)) {
                    return f.line;
                }
            } else if (!OperandValue(f.a, r, counterReg, whole, v)) {
                return f.line;
            } else if (f.op != 0) {
                double b;
                if (!OperandValue(f.b, r, counterReg, whole, b)) {
                    return f.line;
                }
                if (f.op == kTokAdd) {
                    v += b;
                } else if (f.op == kTokSubtract) {
                    v -= b;
                } else if (f.op == kTokMultiply) {
                    v *= b;
                } else {
                    double out;
                    if (!BinaryNumber(f.op, v, b, out)) {
                        return f.line;
                    }
                    v = out;
                }
            }
            if (f.wholeReturn && !WholeReturn(v)) {
                return f.line;
            }
            uint32_t index = 0;
            if (f.target.array && !RegisterIndex(r, f.target.reg, counterReg, whole, index)) {
                return f.line;
            }
            if (!CountLine<Branches>(program, steps, nextCheck, f, line)) {
                return f.line;
            }
            if (f.target.array) {
                StoreElement(program, *f.target.array, index, v);
            } else {
                r[f.target.reg] = v;
            }
        }
        // The End: a While loop tests again, a For loop's variable steps on. A stop that cannot be computed here
        // leaves the End to the statement loop before it is counted.
        double stop = 0.0;
        if (!While) {
            if (!loop.computedStop) {
                stop = r[loop.stop];
            } else if (stopOnce) {
                stop = unchangedStop;
            } else if (!ExpressionValue(loop.stopLine, r, stop)) {
                return loop.end;
            }
        }
        if (!CountSteps(program, steps, nextCheck, 1)) {
            return loop.end;
        }
        if (While) {
            continue;
        }
        const double step = stepOnce ? keptStep : r[loop.step];
        const double next = (Kept ? counter : r[loop.counter]) + step;
        if (Kept) {
            counter = next;
        }
        if (Kept) {
            whole += wholeStep;
        }
        r[loop.counter] = next;
        if (!Again(next, stop, step)) {
            return loop.end->next;
        }
    }
}

// The rounds with the statement count and the step of its next check in locals whose addresses no other code
// takes: the compiler keeps them in registers, where counts through memory would chain every line's count to the
// store of the one before.
// Each kind of rounds is a function of its own, never merged into its caller: the code of one kind keeps its place
// and shape whatever the others become.
template <bool Branches, bool While, bool Kept = false, bool Moves = false>
[[gnu::noinline]] cScriptLine* RunFusedRounds(cScriptProgram& program, const cFusedLoop& loop, double* r,
                                              int64_t& steps, int64_t& nextCheck) {
    int64_t count = steps;
    int64_t check = nextCheck;
    cScriptLine* const resume = FusedRounds<Branches, While, Kept, Moves>(program, loop, r, count, check);
    steps = count;
    nextCheck = check;
    return resume;
}

// The path a round in a loop with branches takes each line by (see cFusedLine::path).
void SetFusedPaths(cFusedLoop& loop) {
    for (cFusedLine& f : loop.lines) {
        switch (f.op) {
        case cFusedLine::kForStart:
            f.path = kPathForStart;
            break;
        case cFusedLine::kForEnd:
            f.path = kPathForEnd;
            break;
        case cFusedLine::kIf:
            f.path = f.quickCondition == 2 ? kPathIfLess + (f.expression[1].code - kCodeLessRegister) : kPathBranch;
            break;
        case cFusedLine::kElse:
        case cFusedLine::kNothing:
            f.path = kPathBranch;
            break;
        default:
            f.path = f.move;
            break;
        }
    }
}

// The path of its own an assignment line takes (see eFusedMove).
int32_t FusedMove(const cFusedLine& f) {
    if (f.wholeReturn || f.op < 0) {
        return kMoveAny;
    }
    if (f.op != 0) {
        const bool registers = !f.a.array && !f.b.array && !f.target.array;
        return registers && IsIdiomOperator(f.op) ? kMoveRegisters : kMoveAny;
    }
    if (f.target.array) {
        return f.a.array ? kMoveElementToElement : kMoveToElement;
    }
    return f.a.array ? kMoveFromElement : kMoveRegisters;
}

// The three-address form of a line's steps (see cFusedOp), appended to ops: the steps' stack followed with the
// place of each value, a register for a pushed one and the scratch place of its depth for a computed one. False
// when the steps make no single value.
bool CompileFusedOps(cFusedLine& f, std::vector<cFusedOp>& ops) {
    f.opCount = 0;
    f.result = -1;
    if (f.expression.empty()) {
        return true;
    }
    const size_t first = ops.size();
    std::vector<int32_t> places;
    const auto scratch = [&]() { return cFusedLoop::kMaxRegisters + int32_t(places.size()); };
    const auto binaryCode = [](int32_t kind) {
        switch (kind) {
        case kTokAdd:
            return kOpAdd;
        case kTokSubtract:
            return kOpSubtract;
        case kTokMultiply:
            return kOpMultiply;
        case kTokDivide:
            return kOpDivide;
        case kTokLess:
            return kOpLess;
        case kTokGreater:
            return kOpGreater;
        case kTokLessEqual:
            return kOpLessEqual;
        case kTokGreaterEqual:
            return kOpGreaterEqual;
        case kTokEqual:
            return kOpEqual;
        case kTokNotEqual:
            return kOpNotEqual;
        case kTokAnd:
            return kOpAnd;
        case kTokOr:
            return kOpOr;
        default:
            return kOpOther;
        }
    };
    for (const cFusedStep& step : f.expression) {
        cFusedOp op;
        op.kind = step.kind;
        op.array = step.array;
        if (step.code == kCodePush) {
            places.push_back(step.reg);
            continue;
        }
        if (step.code == kCodePushElement) {
            op.code = kOpElement;
            op.a = step.reg;
        } else if (places.empty()) {
            return false;
        } else if (step.code == kCodeElement || step.code == kCodeNegate || step.code == kCodeAbs ||
                   step.code == kCodeUnary) {
            op.code = step.code == kCodeElement  ? kOpElement
                      : step.code == kCodeNegate ? kOpNegate
                      : step.code == kCodeAbs    ? kOpAbs
                                                 : kOpUnary;
            op.a = places.back();
            places.pop_back();
        } else if (step.code >= kCodeAdd && step.code <= kCodeOther) {
            if (places.size() < 2) {
                return false;
            }
            op.code = binaryCode(step.kind);
            op.b = places.back();
            places.pop_back();
            op.a = places.back();
            places.pop_back();
        } else {
            // An operator on the top value and a register.
            op.code = binaryCode(step.kind);
            op.a = places.back();
            places.pop_back();
            op.b = step.reg;
        }
        op.dst = scratch();
        if (op.dst >= cFusedLoop::kMaxPlaces) {
            return false;
        }
        // Every code but the element's also comes with its place a or b the last one written.
        const int32_t last = ops.size() == first ? -1 : ops.back().dst;
        const bool unary = op.code >= kOpNegate;
        op.code = op.code * 3 + (op.code == kOpElement      ? 0
                                 : op.a == last             ? 1
                                 : !unary && op.b == last   ? 2
                                                            : 0);
        places.push_back(op.dst);
        ops.push_back(op);
    }
    if (places.size() != 1 || ops.size() - first > size_t(INT16_MAX)) {
        return false;
    }
    f.opCount = int16_t(ops.size() - first);
    f.result = places.back();
    return true;
}

// The three-address form of every line of the loop (see cFusedOp); false when a line's steps have none, and the
// loop then has no register form.
bool CompileFusedLoop(cFusedLoop& loop) {
    std::vector<cFusedLine*> lines;
    for (cFusedLine& f : loop.lines) {
        lines.push_back(&f);
    }
    lines.push_back(&loop.stopLine);
    lines.push_back(&loop.accumulated);
    loop.ops.clear();
    std::vector<size_t> firsts;
    for (cFusedLine* f : lines) {
        firsts.push_back(loop.ops.size());
        if (!CompileFusedOps(*f, loop.ops)) {
            return false;
        }
    }
    for (size_t k = 0; k < lines.size(); ++k) {
        lines[k]->ops = loop.ops.data() + firsts[k];
    }
    return true;
}

} // namespace

// An End of an If (or an empty line) after an assignment line, reached only from that line, is counted by it and
// gone past (see cFusedLine::passed): a round runs one line fewer there.
void PassOverEnds(cFusedLoop& loop) {
    if (!loop.branches) {
        return; // the rounds without branches go from line to line
    }
    const size_t n = loop.lines.size();
    std::vector<bool> jumpTarget(n + 2, false);
    for (const cFusedLine& f : loop.lines) {
        if (f.op == cFusedLine::kIf || f.op == cFusedLine::kElse || f.op == cFusedLine::kForStart ||
            f.op == cFusedLine::kForEnd) {
            jumpTarget[std::min(f.jump, n + 1)] = true;
        }
    }
    // The Ends of blocks that close together (an If inside an Else) are all passed: a jump to one of them still
    // runs it as a line of its own.
    for (size_t k = 1; k < n; ++k) {
        cFusedLine& before = loop.lines[k - 1];
        if (!(before.op >= 0 || before.op == cFusedLine::kExpression) || before.advance != 1 ||
            jumpTarget[k]) {
            continue;
        }
        for (size_t e = k; e < n && loop.lines[e].op == cFusedLine::kNothing; ++e) {
            before.steps += loop.lines[e].steps;
            before.passed += loop.lines[e].steps;
            ++before.advance;
        }
    }
}

// The fused lines of a loop's lines from first up to its End; false when a line has no fused form. Jumps go to the
// index of a line, to the count of lines for the loop's End, and for a While's condition one past it (out of the
// loop).
bool BuildFusedBody(cFusedBuilder& builder, cFusedLoop& loop, cScriptLine* first, cScriptLine& end) {
    // The lines an If or an Else goes on at, by the index of its fused line.
    std::vector<std::pair<size_t, const cScriptLine*>> jumps;
    for (cScriptLine* line = first; line != &end; line = line->next) {
        const bool closesIf = line->kind == kKindEnd && line->partner && line->partner->kind == kKindIf;
        if (line->kind == kKindEmpty || closesIf) {
            cFusedLine nothing;
            nothing.line = line;
            nothing.op = cFusedLine::kNothing;
            loop.lines.push_back(nothing);
        } else if (line->kind == kKindIf || line->kind == kKindElse || (loop.whileLoop && line == first)) {
            // An If goes on after its Else or its End when its condition is zero, a While after its End; an Else
            // reached from the If's lines goes on after the End.
            cFusedLine branch;
            branch.line = line;
            branch.op = line->kind == kKindElse ? cFusedLine::kElse : cFusedLine::kIf;
            if (!line->partner ||
                (line->kind != kKindElse &&
                 (line->expressions.size() != 1 ||
                  !builder.Expression(line->expressions[0], 0, line->expressions[0].size(), branch)))) {
                return false;
            }
            if (line->kind == kKindElse && line->partner->kind != kKindEnd) {
                return false;
            }
            if (branch.op == cFusedLine::kIf) {
                branch.quickCondition = QuickCondition(branch.expression);
            }
            jumps.emplace_back(loop.lines.size(), line->partner->next);
            loop.branches = true;
            loop.lines.push_back(std::move(branch));
        } else if (line->kind == kKindFor) {
            if (!builder.NestedFor(*line)) {
                return false;
            }
            jumps.emplace_back(loop.lines.size() - 1, line->partner->next);
            loop.branches = true;
        } else if (line->kind == kKindEnd && line->partner && line->partner->kind == kKindFor) {
            // The End of a nested loop (whose For line came before, in the form).
            const auto start = std::find_if(loop.lines.begin(), loop.lines.end(),
                                            [&](const cFusedLine& f) { return f.line == line->partner; });
            if (start == loop.lines.end()) {
                return false;
            }
            cFusedLine back;
            back.line = line;
            back.op = cFusedLine::kForEnd;
            back.target = start->target;
            back.a = start->a;
            back.b = start->b;
            const size_t startIndex = size_t(start - loop.lines.begin()); // before the lines may move
            jumps.emplace_back(loop.lines.size(), line->partner->next);
            loop.lines.push_back(back);
            // A nested loop of one line runs by a loop of its own.
            if (startIndex + 3 == loop.lines.size()) {
                cFusedLine& forStart = loop.lines[startIndex];
                const cFusedLine& body = loop.lines[startIndex + 1];
                if (!AccumulatedExpression(body, forStart.target.reg, forStart.a.reg, forStart.b.reg,
                                           forStart.accumulated, forStart.accumulateOperator)) {
                    forStart.accumulateOperator = 0;
                    forStart.accumulated.clear();
                }
                // e[i] = x, i the nested loop's variable and x a value that the line does not change.
                forStart.fillValue = body.op == 0 && body.target.array && body.target.reg == forStart.target.reg &&
                                     !body.a.array && body.a.reg != forStart.target.reg && !body.wholeReturn;
            }
        } else if (line->kind != kKindExpression || line->expressions.size() != 1 ||
                   !(line->expressions[0].shape == kShapeAssignCall ? builder.Call(*line)
                                                                    : builder.Assignment(*line))) {
            return false;
        }
        loop.steps += loop.lines.back().steps;
    }
    for (const auto& [from, to] : jumps) {
        size_t index = 0;
        while (index < loop.lines.size() && loop.lines[index].line != to) {
            ++index;
        }
        if (loop.whileLoop && from == 0) {
            index = loop.lines.size() + 1; // the While's condition leaves the loop
        } else if (index == loop.lines.size() && to != &end) {
            return false; // a block that reaches past the loop's End
        }
        loop.lines[from].jump = index;
    }
    PassOverEnds(loop);
    return !builder.Aliased();
}

// Marks the registers that every round assigns before any line reads them (see cFusedRegister::assignedFirst): the
// variable is assigned by a line, and each line that reads it comes after such a line with no line between them
// (nor the reading line) that a jump goes to, so that the reading line is only reached through the assigning one.
void MarkAssignedFirst(cFusedLoop& loop) {
    const size_t n = loop.lines.size();
    const size_t registers = loop.registers.size();
    std::vector<bool> jumpTarget(n + 2, false);
    for (const cFusedLine& f : loop.lines) {
        if (f.op == cFusedLine::kIf || f.op == cFusedLine::kElse || f.op == cFusedLine::kForStart ||
            f.op == cFusedLine::kForEnd) {
            jumpTarget[std::min(f.jump, n + 1)] = true;
        }
    }
    // The line that last assigned each register on the straight way to the current line, or -1.
    std::vector<int64_t> assigned(registers, -1);
    std::vector<bool> candidate(registers, true);
    const auto read = [&](int32_t reg) {
        if (assigned[size_t(reg)] < 0) {
            candidate[size_t(reg)] = false;
        }
    };
    const auto readOperand = [&](const cFusedOperand& operand) { read(operand.reg); };
    bool written = false;
    std::vector<bool> writes(registers, false);
    for (size_t i = 0; i < n; ++i) {
        if (jumpTarget[i]) {
            std::fill(assigned.begin(), assigned.end(), -1);
        }
        const cFusedLine& f = loop.lines[i];
        for (const cFusedStep& step : f.expression) {
            if (step.code == kCodePush || step.code == kCodePushElement || step.code >= kCodeAddRegister) {
                read(step.reg);
            }
        }
        int32_t target = -1;
        switch (f.op) {
        case cFusedLine::kNothing:
        case cFusedLine::kIf:
        case cFusedLine::kElse:
        case cFusedLine::kExpression:
            break;
        case cFusedLine::kForStart:
            readOperand(f.a);
            readOperand(f.b);
            break;
        case cFusedLine::kForEnd:
            readOperand(f.target);
            readOperand(f.a);
            readOperand(f.b);
            break;
        default:
            readOperand(f.a);
            if (f.op != 0) {
                readOperand(f.b);
            }
            break;
        }
        if (f.op == cFusedLine::kForStart || f.op == cFusedLine::kExpression || f.op >= 0) {
            if (f.target.array) {
                read(f.target.reg); // the index of the element assigned
            } else {
                target = f.target.reg;
            }
        }
        if (target >= 0) {
            assigned[size_t(target)] = int64_t(i);
            writes[size_t(target)] = true;
            written = true;
        }
    }
    if (!written) {
        return;
    }
    // The loop's own variable, stop and step are read by its End, and a computed stop there too.
    candidate[size_t(loop.counter)] = false;
    candidate[size_t(loop.stop)] = false;
    candidate[size_t(loop.step)] = false;
    for (const cFusedStep& step : loop.stopLine.expression) {
        if (step.code == kCodePush || step.code == kCodePushElement || step.code >= kCodeAddRegister) {
            candidate[size_t(step.reg)] = false;
        }
    }
    for (size_t k = 0; k < registers; ++k) {
        cFusedRegister& source = loop.registers[k];
        source.assignedFirst = candidate[k] && writes[k] && (source.global || source.slot >= 0);
    }
}

// The number a register holds for a variable that held a text when the form started, until a line assigns it: a NaN
// that no operation makes (operations make the default NaN or carry the payload of an operand, and no line reads
// the register before one assigns it).
constexpr uint64_t kUnassignedMarkBits = 0x7ff4c0de7e47a11bull;
inline double UnassignedMark() {
    return std::bit_cast<double>(kUnassignedMarkBits);
}
inline bool IsUnassignedMark(double number) {
    return std::bit_cast<uint64_t>(number) == kUnassignedMarkBits;
}

// True when no line of the loop assigns its variable (a line's own variable, a nested loop's).
bool CounterUnassigned(const cFusedLoop& loop) {
    for (const cFusedLine& f : loop.lines) {
        const bool assigns = f.op >= 0 || f.op == cFusedLine::kExpression || f.op == cFusedLine::kForStart ||
                             f.op == cFusedLine::kForEnd;
        if (assigns && !f.target.array && f.target.reg == loop.counter) {
            return false;
        }
    }
    return true;
}

// True when the loop's step is no register that its lines or its variable assign.
bool StepUnassigned(const cFusedLoop& loop) {
    if (loop.step == loop.counter) {
        return false;
    }
    for (const cFusedLine& f : loop.lines) {
        const bool assigns = f.op >= 0 || f.op == cFusedLine::kExpression || f.op == cFusedLine::kForStart ||
                             f.op == cFusedLine::kForEnd;
        if (assigns && !f.target.array && f.target.reg == loop.step) {
            return false;
        }
    }
    return true;
}

// True when no line of the loop (nor its End) assigns a register that the loop's computed stop reads, and the stop
// reads no element.
bool StopUnchanged(const cFusedLoop& loop) {
    std::vector<bool> assigned(loop.registers.size(), false);
    assigned[size_t(loop.counter)] = true;
    for (const cFusedLine& f : loop.lines) {
        const bool assigns = f.op >= 0 || f.op == cFusedLine::kExpression || f.op == cFusedLine::kForStart ||
                             f.op == cFusedLine::kForEnd;
        if (assigns && !f.target.array) {
            assigned[size_t(f.target.reg)] = true;
        }
    }
    for (const cFusedStep& step : loop.stopLine.expression) {
        if (step.code == kCodeElement || step.code == kCodePushElement ||
            ((step.code == kCodePush || step.code >= kCodeAddRegister) && assigned[size_t(step.reg)])) {
            return false;
        }
    }
    return true;
}

void PrepareFusedLoop(cScriptLine& end) {
    if (!QuickFormsEnabled()) {
        return;
    }
    if (end.kind == kKindEnd && end.runKind == 0 && end.partner && end.partner->kind == kKindWhile) {
        auto loop = std::make_unique<cFusedLoop>();
        cFusedBuilder builder(*loop);
        loop->whileLoop = true;
        loop->steps = 1;
        if (!BuildFusedBody(builder, *loop, end.partner, end)) {
            return;
        }
        MarkAssignedFirst(*loop);
        SetFusedPaths(*loop);
        if (!CompileFusedLoop(*loop)) {
            return;
        }
        loop->loopStart = end.partner;
        loop->end = &end;
        end.fused = std::move(loop);
        end.runKind = kRunQuickWhileEnd;
        return;
    }
    // A For loop whose stop is a longer expression (for j=lo to hi-1) has no quick End: the statement loop runs its
    // End, and the register form computes the stop again at every End as the statement loop does.
    const bool computedStop =
        end.runKind == 0 && end.kind == kKindEnd && end.partner && end.partner->kind == kKindFor &&
        end.partner->expressions.size() >= 3 && end.partner->expressions[0].size() == 1 &&
        (end.partner->expressions[0][0].kind == kTokGlobal || end.partner->expressions[0][0].kind == kTokLocal) &&
        (end.partner->expressions.size() == 3 || end.partner->expressions[3].size() == 1);
    if (end.runKind != kRunQuickForEnd && !computedStop) {
        return;
    }
    auto loop = std::make_unique<cFusedLoop>();
    cFusedBuilder builder(*loop);
    const cScriptLine* forLine = end.partner;
    const std::vector<cScriptExpression>& e = forLine->expressions;
    if (!builder.Register(e[0][0], loop->counter)) {
        return;
    }
    if (computedStop) {
        loop->stopLine.op = cFusedLine::kExpression;
        loop->stopLine.line = &end;
        if (!builder.Expression(e[2], 0, e[2].size(), loop->stopLine)) {
            return;
        }
        loop->stop = loop->counter; // unused
    } else if (!builder.Register(e[2][0], loop->stop)) {
        return;
    }
    if (e.size() > 3) {
        if (!builder.Register(e[3][0], loop->step)) {
            return;
        }
    } else {
        cScriptToken one;
        one.kind = kTokNumber;
        one.number = 1.0;
        if (!builder.Register(one, loop->step)) {
            return;
        }
    }
    loop->steps = 1;
    if (!BuildFusedBody(builder, *loop, forLine->next, end)) {
        return;
    }
    if (!computedStop) {
        ClassifyIdiom(*loop);
    }
    loop->computedStop = computedStop;
    loop->stopUnchanged = computedStop && StopUnchanged(*loop);
    loop->counterKept = CounterUnassigned(*loop);
    loop->stepKept = StepUnassigned(*loop);
    if (loop->counterKept) {
        for (cFusedLine& f : loop->lines) {
            f.move = FusedMove(f);
            loop->moves = loop->moves || f.move != kMoveAny;
        }
    }
    MarkAssignedFirst(*loop);
    SetFusedPaths(*loop);
    if (!CompileFusedLoop(*loop)) {
        return;
    }
    loop->loopStart = forLine->next;
    loop->end = &end;
    end.fused = std::move(loop);
}

cScriptLine* RunFusedLoop(cScriptProgram& program, cScriptFrame& frame, const cFusedLoop& loop, bool firstRound) {
    const cScriptLimits& limits = GetScriptLimits();
    if ((loop.calls && (program.callDepth >= limits.maxCallDepth || limits.maxTextLength < 11)) ||
        loop.elementNameLength > size_t(limits.maxTextLength)) {
        return loop.loopStart;
    }
    double r[cFusedLoop::kMaxPlaces];
    const size_t registers = loop.registers.size();
    uint32_t startedText = 0; // bit k: register k holds the mark of a text not yet assigned over
    for (size_t k = 0; k < registers; ++k) {
        const cFusedRegister& source = loop.registers[k];
        const cScriptValue* value = source.global      ? source.global
                                    : source.slot >= 0 ? &frame[size_t(source.slot)]
                                                       : nullptr;
        if (!value) {
            r[k] = source.constant;
        } else if (!value->isText) {
            r[k] = value->number;
        } else if (source.assignedFirst) {
            r[k] = UnassignedMark();
            startedText |= uint32_t(1) << k;
        } else {
            if (!firstRound) {
                loop.waitRounds = cFusedLoop::kWaitRounds; // these rounds by the statement loop
            }
            return loop.loopStart;
        }
    }
    int64_t steps = program.steps;
    int64_t nextCheck = program.nextStepCheck;
    cScriptLine* resume = nullptr;
    if (loop.idiom != kIdiomNone) {
        resume = RunIdiom(program, loop, r, steps, nextCheck);
        goto done;
    }
    if (loop.whileLoop) {
        resume = RunFusedRounds<true, true>(program, loop, r, steps, nextCheck);
    } else if (loop.counterKept && loop.moves) {
        resume = loop.branches ? RunFusedRounds<true, false, true, true>(program, loop, r, steps, nextCheck)
                               : RunFusedRounds<false, false, true, true>(program, loop, r, steps, nextCheck);
    } else if (loop.counterKept) {
        resume = loop.branches ? RunFusedRounds<true, false, true>(program, loop, r, steps, nextCheck)
                               : RunFusedRounds<false, false, true>(program, loop, r, steps, nextCheck);
    } else {
        resume = loop.branches ? RunFusedRounds<true, false>(program, loop, r, steps, nextCheck)
                               : RunFusedRounds<false, false>(program, loop, r, steps, nextCheck);
    }
done:
    program.steps = steps;
    for (size_t k = 0; k < registers; ++k) {
        const cFusedRegister& source = loop.registers[k];
        cScriptValue* value = source.global ? source.global : source.slot >= 0 ? &frame[size_t(source.slot)] : nullptr;
        if (!value) {
            continue;
        }
        if (!((startedText >> k) & 1)) {
            value->number = r[k];
        } else if (!IsUnassignedMark(r[k])) {
            value->SetNumber(r[k]); // a text assigned over by a number
        }
    }
    return resume;
}

} // namespace nTolvex
