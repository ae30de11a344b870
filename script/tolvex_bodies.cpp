// Tolvex user functions in the body form: a function whose lines are all number operations, conditions, loops,
// calls and Returns of one word runs from a flat list of operations instead of the statement loop, and calls of such
// functions go from one body form into the next without the statement loop between them.
#include <cmath>
#include <utility>
#include <vector>

#include "script/internal/tolvex_tokens.h"
#include "script/tolvex.h"
#include "script/tolvex_program.h"

namespace nTolvex {
namespace {

constexpr int32_t kBodyDepth = 16; // values one expression of the form may hold at once

// The number operators of the form: every two-operand operator that BinaryNumber computes but the power, whose
// long loops poll the user break.
bool IsBodyOperator(int32_t kind) {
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
    case kTokPow:
        return true;
    default:
        return false;
    }
}

// Signs, abs and the number functions whose value depends on their argument alone (rnd draws).
bool IsBodyUnary(int32_t kind) {
    return (kind >= kTokSin && kind <= kTokExp) || kind == kTokAbs || kind == kTokPlusSign || kind == kTokMinusSign;
}

// Builds the steps of one expression from its postfix tokens; false when the expression has no body form.
class cBodyExpressionBuilder {
public:
    cBodyExpressionBuilder(const cScriptExpression& tokens, bool calls) : mTokens(tokens), mCalls(calls) {}

    bool Build(cBodyExpression& out) {
        // First the token whose variable an assignment at the end stores into, then the steps, which must leave no
        // global's or element's number waiting on the stack while a call runs (the call may change it, and the
        // token walk reads it after the call).
        if (!Simulate(nullptr)) {
            return false;
        }
        out.tokens = &mTokens;
        if (!Simulate(&out)) {
            return false;
        }
        // The steps run up to this one without a test of their end at every step.
        cBodyStep done;
        done.code = kBodyDone;
        done.token = int32_t(mTokens.size());
        out.steps.push_back(done);
        return true;
    }

private:
    struct cEntry {
        int32_t token; // the token that pushed it
        bool waits;    // a global's or an element's number
        bool variable; // a variable token or an element, which an assignment may store into
    };

    bool Simulate(cBodyExpression* out) {
        std::vector<cEntry> stack;
        int32_t arguments = 0;
        const size_t n = mTokens.size();
        for (size_t t = 0; t < n; ++t) {
            const cScriptToken& token = mTokens[t];
            cBodyStep step;
            step.token = int32_t(t);
            step.arguments = arguments;
            step.kind = token.kind;
            const bool target = out && int32_t(t) == mTarget;
            switch (token.kind) {
            case kTokNumber:
                step.code = kBodyNumber;
                step.number = token.number;
                stack.push_back({int32_t(t), false, false});
                break;
            case kTokLocal:
                step.code = target ? kBodyLocalTarget : kBodyLocal;
                step.slot = token.slot;
                stack.push_back({int32_t(t), false, true});
                break;
            case kTokGlobal:
                step.code = target ? kBodyGlobalTarget : kBodyGlobal;
                step.global = token.global;
                stack.push_back({int32_t(t), !target, true});
                break;
            case kTokComma:
                ++arguments;
                continue;
            case kTokArray:
                // One index only: a comma before it would make it an element of several indexes.
                if (arguments != 0 || stack.empty() || !token.array) {
                    return false;
                }
                step.code = target ? kBodyElementTarget : kBodyElement;
                step.array = token.array;
                stack.back() = {int32_t(t), !target, true};
                if (out) {
                    out->elements = true;
                }
                break;
            case kTokCall: {
                const size_t parameters = size_t(token.function->parameterCount);
                if (!mCalls || stack.size() < parameters) {
                    return false;
                }
                stack.resize(stack.size() - parameters);
                for (const cEntry& waiting : stack) {
                    if (out && waiting.waits) {
                        return false;
                    }
                }
                step.code = kBodyCall;
                step.function = token.function;
                stack.push_back({int32_t(t), false, false});
                arguments = 0;
                break;
            }
            case kTokAssign:
                // Only as the expression's last token, into a variable or an element below the value alone.
                if (t + 1 != n || stack.size() != 2 || !stack[0].variable) {
                    return false;
                }
                mTarget = stack[stack.size() - 2].token;
                step.code = kBodyAssign;
                stack.pop_back();
                stack.back() = {stack.back().token, false, true};
                break;
            default:
                if (IsBodyUnary(token.kind)) {
                    if (stack.empty()) {
                        return false;
                    }
                    // A sign makes a value of a variable: the plus sign leaves its number as it stands.
                    step.code = kBodyUnary;
                    stack.back() = {int32_t(t), false, false};
                    break;
                }
                if (!IsBodyOperator(token.kind) || stack.size() < 2) {
                    return false;
                }
                step.code = token.kind == kTokAdd        ? kBodyAdd
                            : token.kind == kTokSubtract ? kBodySubtract
                            : token.kind == kTokMultiply ? kBodyMultiply
                            : token.kind == kTokLess     ? kBodyLess
                                                         : kBodyBinary;
                stack.pop_back();
                stack.back() = {int32_t(t), false, false};
                if (out && !out->steps.empty() &&
                    (out->steps.back().code == kBodyNumber || out->steps.back().code == kBodyLocal)) {
                    // The right operand pushed just before: taken from the step instead of the stack.
                    cBodyStep& operand = out->steps.back();
                    const int32_t merged = operand.code == kBodyNumber ? kBodyAddNumber : kBodyAddLocal;
                    const int32_t offset = step.code == kBodyBinary ? 4 : step.code - kBodyAdd;
                    operand.code = merged + offset;
                    operand.kind = token.kind;
                    const size_t count = out->steps.size();
                    if (merged == kBodyAddNumber && count >= 2 && out->steps[count - 2].code == kBodyLocal) {
                        // A local and a literal: one step that pushes their value.
                        cBodyStep& local = out->steps[count - 2];
                        local.code = kBodyLocalAddNumber + offset;
                        local.kind = token.kind;
                        local.number = operand.number;
                        out->steps.pop_back();
                    }
                    continue;
                }
                break;
            }
            if (stack.size() > size_t(kBodyDepth)) {
                return false;
            }
            if (out) {
                out->steps.push_back(step);
            }
        }
        return !stack.empty();
    }

    const cScriptExpression& mTokens;
    bool mCalls;
    int32_t mTarget = -1;
};

// A local, a global or a number literal as a quick operand; false for any other token.
bool QuickOperand(const cScriptToken& token, cBodyOperand& out) {
    out = cBodyOperand();
    switch (token.kind) {
    case kTokNumber:
        out.number = token.number;
        return true;
    case kTokLocal:
        out.slot = token.slot;
        return true;
    case kTokGlobal:
        out.global = token.global;
        return token.global != nullptr;
    default:
        return false;
    }
}

// The quick shape of an expression whose steps were built (see eBodyQuick), when it has one.
void SetQuickShape(const cScriptExpression& tokens, cBodyExpression& out) {
    size_t first = 0;
    size_t n = tokens.size();
    const bool assigns = n >= 3 && tokens[n - 1].kind == kTokAssign;
    if (assigns) {
        const cScriptToken& target = tokens[0];
        if (target.kind == kTokLocal) {
            out.quickSlot = target.slot;
        } else if (target.kind == kTokGlobal && target.global) {
            out.quickTarget = target.global;
        } else {
            return;
        }
        first = 1;
        --n;
    }
    if (n - first == 1 && QuickOperand(tokens[first], out.quickA)) {
        out.quick = kBodyQuickOperand;
    } else if (n - first == 3 && QuickOperand(tokens[first], out.quickA) &&
               QuickOperand(tokens[first + 1], out.quickB) && IsBodyOperator(tokens[first + 2].kind)) {
        out.quickOperator = tokens[first + 2].kind;
        switch (out.quickOperator) {
        case kTokAdd:
            out.quick = kBodyQuickAdd;
            break;
        case kTokSubtract:
            out.quick = kBodyQuickSubtract;
            break;
        case kTokMultiply:
            out.quick = kBodyQuickMultiply;
            break;
        case kTokLess:
            out.quick = kBodyQuickLess;
            break;
        case kTokLessEqual:
            out.quick = kBodyQuickLessEqual;
            break;
        case kTokGreater:
            out.quick = kBodyQuickGreater;
            break;
        case kTokGreaterEqual:
            out.quick = kBodyQuickGreaterEqual;
            break;
        case kTokEqual:
            out.quick = kBodyQuickEqual;
            break;
        case kTokNotEqual:
            out.quick = kBodyQuickNotEqual;
            break;
        default:
            out.quick = kBodyQuickBinary;
            break;
        }
    } else {
        out.quickTarget = nullptr;
        out.quickSlot = -1;
        return;
    }
    out.quickAssigns = assigns;
}

bool BuildExpression(const cScriptExpression& tokens, bool calls, cBodyExpression& out) {
    if (!cBodyExpressionBuilder(tokens, calls).Build(out)) {
        return false;
    }
    SetQuickShape(tokens, out);
    return true;
}

// The operations of a function's lines, from the line after its Function line to its End; false when a line has
// none.
bool BuildForm(const cScriptFunction& function, cBodyForm& form) {
    cScriptLine* end = function.line->partner;
    if (!end || end->kind != kKindEnd) {
        return false;
    }
    int32_t index = 0;
    for (cScriptLine* line = function.line->next;; line = line->next) {
        line->formIndex = index++;
        if (line == end) {
            break;
        }
    }
    const auto inBody = [&](const cScriptLine* line) { return line && line->function == &function; };
    for (cScriptLine* line = function.line->next;; line = line->next) {
        cBodyOperation op;
        op.line = line;
        switch (line->kind) {
        case kKindEmpty:
        case kKindLocal:
        case kKindParam:
        case kKindInclude:
            op.code = kBodyNext;
            break;
        case kKindExit:
            op.code = kBodyExit;
            break;
        case kKindEnd: {
            const cScriptLine* partner = line->partner;
            if (!partner) {
                return false;
            }
            if (partner->kind == kKindIf) {
                op.code = kBodyNext;
            } else if (partner->kind == kKindFunction) {
                op.code = kBodyExit;
            } else if (partner->kind == kKindFor && inBody(partner->next)) {
                const std::vector<cScriptExpression>& e = partner->expressions;
                op.code = kBodyForEnd;
                op.jump = partner->next->formIndex;
                if (e.size() < 3 || e[0].size() != 1 || !IsVariableToken(e[0][0]) ||
                    !BuildExpression(e[2], false, op.stop) ||
                    (e.size() > 3 && !BuildExpression(e[3], false, op.step))) {
                    return false;
                }
                op.hasStep = e.size() > 3;
                op.variable = e[0][0].kind == kTokGlobal ? e[0][0].global : nullptr;
                op.variableSlot = e[0][0].slot;
            } else if (partner->kind == kKindWhile) {
                op.code = kBodyWhileEnd;
                op.jump = partner->formIndex;
            } else {
                return false; // an End that closes a Do fails when it runs
            }
            break;
        }
        case kKindElse:
            if (!line->partner || line->partner->kind != kKindEnd || !inBody(line->partner->next)) {
                return false;
            }
            op.code = kBodyElse;
            op.jump = line->partner->next->formIndex;
            break;
        case kKindIf:
        case kKindWhile:
            if (!line->partner || !inBody(line->partner->next) || line->expressions.size() != 1 ||
                !BuildExpression(line->expressions[0], true, op.value)) {
                return false;
            }
            op.code = kBodyIf;
            op.jump = line->partner->next->formIndex;
            break;
        case kKindFor: {
            const std::vector<cScriptExpression>& e = line->expressions;
            if (!line->partner || line->partner->kind != kKindEnd || !inBody(line->partner->next) || e.size() < 3 ||
                !BuildExpression(e[1], false, op.value) || !BuildExpression(e[2], false, op.stop) ||
                (e.size() > 3 && !BuildExpression(e[3], false, op.step))) {
                return false;
            }
            op.code = kBodyFor;
            op.hasStep = e.size() > 3;
            op.jump = line->partner->next->formIndex;
            break;
        }
        case kKindExpression:
            if (line->expressions.size() != 1 || !BuildExpression(line->expressions[0], true, op.value)) {
                return false;
            }
            op.code = kBodyExpression;
            break;
        case kKindReturn:
            if (line->expressions.size() != 1 || !BuildExpression(line->expressions[0], true, op.value)) {
                return false;
            }
            op.code = kBodyReturn;
            break;
        default:
            return false;
        }
        form.operations.push_back(std::move(op));
        if (line == end) {
            return true;
        }
    }
}

enum { kStepsDone, kStepsFailed, kStepsAside, kStepsWalked };

// How a body form's run ended: the statement count, or -1 when the run failed (at the program's formFailed line,
// the count in the program's), and the number slot 0 holds when it returned. Both come back in processor registers,
// so that a caller that adds the returned number waits for no store and load of it.
struct cFormEnd {
    int64_t steps;
    double number;
};

// Plain: the body has no loops and no elements, and runs by a smaller copy of the code, which keeps its shape
// whatever the code of loops and elements becomes.
template <bool Plain>
cFormEnd RunForm(cScriptProgram& program, cScriptFrame& frame, const cScriptFunction& function,
                 const cScriptLimits& limits, int64_t steps, int32_t depth);

// The statements counted by the form that runs, held in a register of the processor while no other code counts:
// written to the program before any other code runs, read back after it. Beside it the call depth of the form,
// which the program holds too: a call between body forms hands both over in registers, where counts kept in the
// program would chain every call to the stores and loads of the one before.
struct cStepCount {
    int64_t steps;
    int32_t depth;
};

// The values of an expression's steps when the token walk takes over: the assigned variable below the numbers.
[[gnu::noinline]] bool HandOverSteps(cScriptProgram& program, const cBodyExpression& x, cScriptFrame& frame,
                                     cScriptValue* target, const double* below, int32_t top, double v, size_t token,
                                     int32_t arguments, cScriptValue* textResult) {
    cCompiledValue values[kBodyDepth + 1];
    int32_t count = 0;
    if (target) {
        values[count++] = {0.0, target};
    }
    // below[0] holds no value (the first push moved the unset top there).
    for (int32_t k = 1; k <= top; ++k) {
        values[count++] = {below[k], nullptr};
    }
    if (top >= 0) {
        values[count++] = {v, nullptr};
    }
    return ContinueByTokens(program, *x.tokens, frame, values, count, token, arguments, textResult);
}

// Runs an expression's steps: kStepsDone with its number in `number`, kStepsFailed, kStepsAside when the statement
// loop must run the line (nothing has changed but elements made as assignment targets, which hold their own names
// as an absent element reads), or kStepsWalked when the token walk finished it after a call (its value on top of
// the value stack). The top value stays in a register of the processor and only the values below it go to memory.
[[gnu::always_inline]] inline bool QuickNumber(const cBodyOperand& operand, const cScriptFrame& frame, double& number) {
    if (operand.slot >= 0) {
        const cScriptValue& value = frame[size_t(operand.slot)];
        number = value.number;
        return !value.isText;
    }
    if (operand.global) {
        number = operand.global->number;
        return !operand.global->isText;
    }
    number = operand.number;
    return true;
}

template <bool Plain>
[[gnu::always_inline]] inline int32_t RunSteps(cScriptProgram& program, const cBodyExpression& x, cScriptFrame& frame,
                                               const cScriptLimits& limits, cStepCount& count, double& number) {
    if (x.quick != kBodyQuickNone) {
        // The quick shape reads its operands before it changes anything: an operand holding a text leaves the
        // expression to the steps below, which then find it as they would have.
        double a;
        double b = 0.0;
        if (QuickNumber(x.quickA, frame, a) && (x.quick == kBodyQuickOperand || QuickNumber(x.quickB, frame, b))) {
            switch (x.quick) {
            case kBodyQuickOperand:
                break;
            case kBodyQuickAdd:
                a += b;
                break;
            case kBodyQuickSubtract:
                a -= b;
                break;
            case kBodyQuickMultiply:
                a *= b;
                break;
            case kBodyQuickLess:
                a = a < b ? 1.0 : 0.0;
                break;
            case kBodyQuickLessEqual:
                a = a <= b ? 1.0 : 0.0;
                break;
            case kBodyQuickGreater:
                a = a > b ? 1.0 : 0.0;
                break;
            case kBodyQuickGreaterEqual:
                a = a >= b ? 1.0 : 0.0;
                break;
            case kBodyQuickEqual:
                a = a == b ? 1.0 : 0.0;
                break;
            case kBodyQuickNotEqual:
                a = a != b ? 1.0 : 0.0;
                break;
            default: {
                double result;
                if (!BinaryNumber(x.quickOperator, a, b, result)) {
                    return kStepsFailed;
                }
                a = result;
                break;
            }
            }
            if (x.quickAssigns) {
                (x.quickTarget ? *x.quickTarget : frame[size_t(x.quickSlot)]).SetNumber(a);
            }
            number = a;
            return kStepsDone;
        }
    }
    double below[kBodyDepth + 1];
    int32_t top = -1;
    double v = 0.0;
    cScriptValue* target = nullptr;
    bool called = false;
    const cBodyStep* step = x.steps.data();
    for (;; ++step) {
        switch (step->code) {
        case kBodyNumber:
            below[++top] = v;
            v = step->number;
            continue;
        case kBodyLocal: {
            const cScriptValue& value = frame[size_t(step->slot)];
            if (value.isText) {
                break;
            }
            below[++top] = v;
            v = value.number;
            continue;
        }
        case kBodyGlobal:
            if (step->global->isText) {
                break;
            }
            below[++top] = v;
            v = step->global->number;
            continue;
        case kBodyElement: {
            if constexpr (Plain) {
                __builtin_unreachable();
            }
            uint32_t index;
            if (!cScriptGlobals::ElementNamesFit(*step->array, limits.maxTextLength) || !ElementIndex(v, index)) {
                break;
            }
            const cScriptValue* element = cScriptGlobals::Element(*step->array, index);
            if (!element || element->isText) {
                break;
            }
            v = element->number;
            continue;
        }
        case kBodyLocalTarget:
            target = &frame[size_t(step->slot)];
            continue;
        case kBodyGlobalTarget:
            target = step->global;
            continue;
        case kBodyElementTarget: {
            if constexpr (Plain) {
                __builtin_unreachable();
            }
            uint32_t index;
            if (!cScriptGlobals::ElementNamesFit(*step->array, limits.maxTextLength) || !ElementIndex(v, index)) {
                break;
            }
            cScriptValue* element = cScriptGlobals::Element(*step->array, index);
            target = element ? element : program.globals.FindOrCreateElement(*step->array, index);
            v = below[top--];
            continue;
        }
        case kBodyAdd:
            v = below[top--] + v;
            continue;
        case kBodySubtract:
            v = below[top--] - v;
            continue;
        case kBodyMultiply:
            v = below[top--] * v;
            continue;
        case kBodyLess:
            v = below[top--] < v ? 1.0 : 0.0;
            continue;
        case kBodyBinary: {
            // The result apart from v, whose address would keep it out of the processor's registers.
            double result;
            if (!BinaryNumber(step->kind, below[top--], v, result)) {
                return kStepsFailed;
            }
            v = result;
        }
            continue;
        case kBodyAddNumber:
            v += step->number;
            continue;
        case kBodySubtractNumber:
            v -= step->number;
            continue;
        case kBodyMultiplyNumber:
            v *= step->number;
            continue;
        case kBodyLessNumber:
            v = v < step->number ? 1.0 : 0.0;
            continue;
        case kBodyBinaryNumber: {
            // The result apart from v, whose address would keep it out of the processor's registers.
            double result;
            if (!BinaryNumber(step->kind, v, step->number, result)) {
                return kStepsFailed;
            }
            v = result;
        }
            continue;
        case kBodyAddLocal:
        case kBodySubtractLocal:
        case kBodyMultiplyLocal:
        case kBodyLessLocal:
        case kBodyBinaryLocal: {
            const cScriptValue& value = frame[size_t(step->slot)];
            if (value.isText) {
                break;
            }
            const double b = value.number;
            switch (step->code) {
            case kBodyAddLocal:
                v += b;
                continue;
            case kBodySubtractLocal:
                v -= b;
                continue;
            case kBodyMultiplyLocal:
                v *= b;
                continue;
            case kBodyLessLocal:
                v = v < b ? 1.0 : 0.0;
                continue;
            default: {
                // The result apart from v, whose address would keep it out of the processor's registers.
                double result;
                if (!BinaryNumber(step->kind, v, b, result)) {
                    return kStepsFailed;
                }
                v = result;
            }
                continue;
            }
        }
        case kBodyLocalAddNumber:
        case kBodyLocalSubtractNumber:
        case kBodyLocalMultiplyNumber:
        case kBodyLocalLessNumber:
        case kBodyLocalBinaryNumber: {
            const cScriptValue& value = frame[size_t(step->slot)];
            if (value.isText) {
                break;
            }
            const double a = value.number;
            double result;
            switch (step->code) {
            case kBodyLocalAddNumber:
                result = a + step->number;
                break;
            case kBodyLocalSubtractNumber:
                result = a - step->number;
                break;
            case kBodyLocalMultiplyNumber:
                result = a * step->number;
                break;
            case kBodyLocalLessNumber:
                result = a < step->number ? 1.0 : 0.0;
                break;
            default:
                if (!BinaryNumber(step->kind, a, step->number, result)) {
                    return kStepsFailed;
                }
                break;
            }
            below[++top] = v;
            v = result;
            continue;
        }
        case kBodyUnary:
            if (step->kind != kTokPlusSign) {
                v = UnaryNumber(step->kind, v);
            }
            continue;
        case kBodyCall: {
            // As CallUserFunction calls it: the arguments (numbers all) into the new frame, the body run, the
            // result taken from slot 0.
            if (count.depth >= limits.maxCallDepth) {
                return kStepsFailed; // deeper recursion would exhaust the machine stack
            }
            const cScriptFunction& function = *step->function;
            const int32_t parameters = function.parameterCount;
            cScriptFrame& callFrame = TakeFrame(program, function, count.depth, size_t(parameters));
            // The value below the arguments waits in memory while the call runs (no register of the processor
            // keeps a number across a call): the top value is the last argument, or else pushed.
            if (parameters > 0) {
                cScriptValue* slots = callFrame.data();
                slots[parameters - 1].SetNumber(v);
                for (int32_t k = parameters - 1; k-- > 0;) {
                    slots[k].SetNumber(below[top--]);
                }
            } else {
                below[++top] = v;
            }
            program.callDepth = count.depth + 1;
            double returned;
            if (function.form) {
                const cFormEnd end =
                    function.form->plain
                        ? RunForm<true>(program, callFrame, function, limits, count.steps, count.depth + 1)
                        : RunForm<false>(program, callFrame, function, limits, count.steps, count.depth + 1);
                program.callDepth = count.depth;
                if (end.steps < 0) {
                    count.steps = program.steps;
                    return kStepsFailed;
                }
                count.steps = end.steps;
                returned = end.number;
            } else {
                program.steps = count.steps;
                const cScriptLine* failed = ExecuteFunction(program, callFrame, function.line);
                count.steps = program.steps;
                program.callDepth = count.depth;
                if (failed) {
                    return kStepsFailed;
                }
                returned = callFrame[0].number;
            }
            called = true;
            if (callFrame[0].isText) {
                program.steps = count.steps;
                const bool walked = HandOverSteps(program, x, frame, target, below, top - 1, below[top],
                                                  size_t(step->token) + 1, 0, &callFrame[0]);
                count.steps = program.steps;
                return walked ? kStepsWalked : kStepsFailed;
            }
            v = returned;
            continue;
        }
        case kBodyAssign: // the target below the value alone
            target->SetNumber(v);
            continue;
        case kBodyDone:
            number = v;
            return kStepsDone;
        default:
            __builtin_unreachable();
        }
        // A value the steps cannot take: the statement loop takes the line while nothing has changed, the token
        // walk once a call has run.
        if (!called) {
            return kStepsAside;
        }
        program.steps = count.steps;
        const bool walked =
            HandOverSteps(program, x, frame, target, below, top, v, size_t(step->token), step->arguments, nullptr);
        count.steps = program.steps;
        return walked ? kStepsWalked : kStepsFailed;
    }
}

// The number of an expression as a condition or a loop bound takes it: kStepsDone with the number, kStepsFailed or
// kStepsAside.
template <bool Plain>
[[gnu::always_inline]] inline int32_t RunNumber(cScriptProgram& program, const cBodyExpression& x, cScriptFrame& frame,
                                                const cScriptLimits& limits, cStepCount& count, double& number) {
    const size_t base = program.stack.size();
    const int32_t outcome = RunSteps<Plain>(program, x, frame, limits, count, number);
    if (outcome != kStepsWalked) {
        return outcome;
    }
    cScriptStack& st = program.stack;
    const bool ok = st.size() > base && TokenToNumber(st.back(), frame, number);
    st.resize(base);
    return ok ? kStepsDone : kStepsFailed;
}

// The rounds of a loop in the register form, as the statement loop enters them from the loop's End.
cScriptLine* EnterFused(cScriptProgram& program, cScriptFrame& frame, const cScriptLine& end) {
    const cFusedLoop& loop = *end.fused;
    return loop.Waiting() ? loop.loopStart : RunFusedLoop(program, frame, loop);
}
// The same from the loop's For line: rounds that wait for the statement loop are left to the End to count.
cScriptLine* EnterFusedFromStart(cScriptProgram& program, cScriptFrame& frame, const cScriptLine& end) {
    const cFusedLoop& loop = *end.fused;
    return loop.waitRounds > 0 ? loop.loopStart : RunFusedLoop(program, frame, loop, true);
}

// A whole number strictly between -2147483647 and 2147483647.
[[gnu::always_inline]] inline bool WholeWithin32Bits(double number) {
#if defined(__SSE2__)
    // The processor's truncation gives 0x80000000 beyond 32 bits: one conversion, one comparison of the range.
    const int32_t whole = _mm_cvttsd_si32(_mm_set_sd(number));
    return uint32_t(whole) + 2147483646u <= 4294967292u && double(whole) == number;
#else
    return std::fabs(number) < 2147483647.0 && double(int32_t(number)) == number;
#endif
}

// Counts one statement; true when the run must stop there (the user break is then set).
[[gnu::always_inline]] inline bool CountStatement(cScriptProgram& program, const cScriptLimits& limits,
                                                  cStepCount& count) {
    if (++count.steps < program.nextStepCheck) {
        return false;
    }
    program.steps = count.steps;
    const bool stop = CheckStepsSlowly(program, limits);
    program.userBreak = program.userBreak || stop;
    return stop;
}

} // namespace

void PrepareBodyForms(cScriptProgram& program) {
    for (const std::unique_ptr<cScriptFunction>& function : program.functions) {
        auto form = std::make_unique<cBodyForm>();
        if (function->line && BuildForm(*function, *form)) {
            form->plain = true;
            for (const cBodyOperation& op : form->operations) {
                const bool loop = op.code == kBodyFor || op.code == kBodyForEnd || op.code == kBodyWhileEnd;
                if (loop || op.value.elements || op.stop.elements || op.step.elements) {
                    form->plain = false;
                }
            }
            function->form = std::move(form);
        }
    }
}

namespace {

// Every way out of a body form has the program's statement count up to date: the count it returns is the
// program's (the compiler takes it from the register it was stored from).
[[gnu::always_inline]] inline cFormEnd FormEnded(cScriptProgram& program, const cScriptFrame& frame,
                                                 cScriptLine* line) {
    if (line) {
        program.formFailed = line;
        return {-1, 0.0};
    }
    return {program.steps, frame[0].number};
}

template <bool Plain>
cFormEnd RunForm(cScriptProgram& program, cScriptFrame& frame, const cScriptFunction& function,
                 const cScriptLimits& limits, int64_t steps, int32_t depth) {
    cStepCount count{steps, depth};
    const cBodyOperation* const ops = function.form->operations.data();
    const cBodyOperation* at = ops;
    // The Function line counts as the statement loop counts it: with the first line by one test when neither
    // reaches the next check.
    if (count.steps + 2 < program.nextStepCheck) {
        count.steps += 2;
        goto run;
    }
    if (CountStatement(program, limits, count)) {
        return FormEnded(program, frame, function.line);
    }
    for (;;) {
        if (CountStatement(program, limits, count)) {
            return FormEnded(program, frame, at->line);
        }
    run:
        const cBodyOperation& op = *at;
        int32_t outcome = kStepsDone;
        switch (op.code) {
        case kBodyNext:
            ++at;
            continue;
        case kBodyExit:
            program.steps = count.steps;
            return FormEnded(program, frame, nullptr);
        case kBodyElse:
            at = ops + op.jump;
            continue;
        case kBodyIf: {
            double condition;
            outcome = RunNumber<Plain>(program, op.value, frame, limits, count, condition);
            if (outcome != kStepsDone) {
                break;
            }
            at = condition != 0.0 ? at + 1 : ops + op.jump;
            continue;
        }
        case kBodyWhileEnd:
            if constexpr (Plain) {
                __builtin_unreachable();
            }
            if (op.line->runKind == kRunQuickWhileEnd) {
                program.steps = count.steps;
                const cScriptLine* resume = EnterFused(program, frame, *op.line);
                count.steps = program.steps;
                if (program.userBreak) {
                    return FormEnded(program, frame, const_cast<cScriptLine*>(resume));
                }
                at = ops + resume->formIndex;
            } else {
                at = ops + op.jump;
            }
            continue;
        case kBodyFor: {
            if constexpr (Plain) {
                __builtin_unreachable();
            }
            double start;
            double stop;
            double step = 1.0;
            if ((outcome = RunNumber<Plain>(program, op.value, frame, limits, count, start)) != kStepsDone ||
                (outcome = RunNumber<Plain>(program, op.stop, frame, limits, count, stop)) != kStepsDone ||
                (op.hasStep &&
                 (outcome = RunNumber<Plain>(program, op.step, frame, limits, count, step)) != kStepsDone)) {
                break;
            }
            const bool enter = (start < stop && step > 0.0) || (start > stop && step < 0.0) || start == stop;
            if (!enter) {
                at = ops + op.jump;
                continue;
            }
            // A loop with a register form runs its first round there too: the rounds start with the loop's first
            // line, as they do from its End.
            const cScriptLine* endLine = op.line->partner;
            if (endLine->fused && (endLine->runKind == kRunQuickForEnd || op.line->next != endLine)) {
                program.steps = count.steps;
                const cScriptLine* resume = EnterFusedFromStart(program, frame, *endLine);
                count.steps = program.steps;
                if (program.userBreak) {
                    return FormEnded(program, frame, const_cast<cScriptLine*>(resume));
                }
                at = ops + resume->formIndex;
            } else {
                at = at + 1;
            }
            continue;
        }
        case kBodyForEnd: {
            if constexpr (Plain) {
                __builtin_unreachable();
            }
            cScriptValue& variable = op.variable ? *op.variable : frame[size_t(op.variableSlot)];
            double stop;
            double step = 1.0;
            if (variable.isText) {
                outcome = kStepsAside;
                break;
            }
            if ((outcome = RunNumber<Plain>(program, op.stop, frame, limits, count, stop)) != kStepsDone ||
                (op.hasStep &&
                 (outcome = RunNumber<Plain>(program, op.step, frame, limits, count, step)) != kStepsDone)) {
                break;
            }
            const double next = variable.number + step;
            variable.SetNumber(next);
            if (!((next < stop && step > 0.0) || (next > stop && step < 0.0) || next == stop)) {
                ++at;
                continue;
            }
            const cScriptLine* forLine = op.line->partner;
            if (op.line->fused && (op.line->runKind == kRunQuickForEnd || forLine->next != op.line)) {
                program.steps = count.steps;
                const cScriptLine* resume = EnterFused(program, frame, *op.line);
                count.steps = program.steps;
                if (program.userBreak) {
                    return FormEnded(program, frame, const_cast<cScriptLine*>(resume));
                }
                at = ops + resume->formIndex;
            } else {
                at = ops + op.jump;
            }
            continue;
        }
        case kBodyExpression: {
            const size_t base = program.stack.size();
            double value;
            outcome = RunSteps<Plain>(program, op.value, frame, limits, count, value);
            if (outcome == kStepsWalked) {
                program.stack.resize(base);
                outcome = kStepsDone;
            }
            if (outcome != kStepsDone) {
                break;
            }
            ++at;
            continue;
        }
        case kBodyReturn: {
            const size_t base = program.stack.size();
            double number;
            outcome = RunSteps<Plain>(program, op.value, frame, limits, count, number);
            program.steps = count.steps;
            if (outcome == kStepsDone) {
                // A whole number other than zero within 32 bits is its own whole-number form.
                // A zero of either sign returns as 0 (adding 0 turns -0 into 0 and leaves every other number).
                if (WholeWithin32Bits(number) && limits.maxTextLength >= 11) {
                    const double whole = number + 0.0;
                    frame[0].SetNumber(whole);
                    return {program.steps, whole};
                }
                StoreReturnedNumber(frame, number, limits);
                return FormEnded(program, frame, nullptr);
            }
            if (outcome == kStepsWalked) {
                if (program.stack.size() <= base) {
                    return FormEnded(program, frame, op.line);
                }
                StoreReturnedEntry(program, frame, limits);
                program.stack.resize(base);
                return FormEnded(program, frame, nullptr);
            }
            break;
        }
        default:
            __builtin_unreachable();
        }
        program.steps = count.steps;
        if (outcome == kStepsFailed) {
            return FormEnded(program, frame, op.line);
        }
        // The statement loop runs the rest of the call from this line, which it counts again.
        --program.steps;
        return FormEnded(program, frame, ExecuteStatements(program, frame, op.line));
    }
}

} // namespace

cScriptLine* RunBodyForm(cScriptProgram& program, cScriptFrame& frame, const cScriptFunction& function) {
    const cScriptLimits& limits = GetScriptLimits();
    const cFormEnd end = function.form->plain
                             ? RunForm<true>(program, frame, function, limits, program.steps, program.callDepth)
                             : RunForm<false>(program, frame, function, limits, program.steps, program.callDepth);
    return end.steps < 0 ? program.formFailed : nullptr;
}

} // namespace nTolvex
