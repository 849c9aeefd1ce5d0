#include "records/formula.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

// The evaluator rewrites the formula in stages (prepare, check characters, check brackets and
// numbers, compile names and numbers into one-letter functions and value references, reduce to
// a pattern, evaluate), because the error codes and positions callers see are defined by those
// stages. Every stage is a loop over a text of at most kFormulaBufferSize characters; nothing
// recurses, so deep nesting cannot exhaust the stack.

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kEuler = 2.718281828459045;

struct FunctionName {
    std::string_view name;
    char letter;
};

// SQRT must come before SQR, or "SQRT" would be taken as SQR followed by a stray T. Masking and
// compiling use the same order so that both find the same names.
constexpr std::array<FunctionName, 10> kFunctions{{{"ABS", 'A'},
                                                   {"ARCTAN", 'R'},
                                                   {"COS", 'C'},
                                                   {"EXP", 'D'},
                                                   {"FRAC", 'F'},
                                                   {"LN", 'L'},
                                                   {"NEG", 'N'},
                                                   {"SQRT", 'W'},
                                                   {"SQR", 'Q'},
                                                   {"SIN", 'S'}}};

constexpr std::string_view kFunctionLetters = "ARCDFLNWQS";
constexpr std::string_view kOperators = "+-*/";

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
// A comma is read as a decimal point, so it belongs to a number like a point does.
bool IsNumberChar(char c) {
    return IsDigit(c) || c == '.' || c == ',';
}
bool Contains(std::string_view set, char c) {
    return set.find(c) != std::string_view::npos;
}
char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

struct Failure {
    int code = kFormulaOk;
    int position = 0;
};

Failure Fail(int code, std::size_t position) {
    return {code, static_cast<int>(position)};
}

// Blanks removed, unary minus rewritten as NEG, upper case, enclosed in "<" and ">".
// Returns false when the result would not fit the buffer.
bool Prepare(std::string_view text, std::string& prepared) {
    const std::size_t limit = kFormulaBufferSize;
    std::string compact;
    for (char c : text) {
        if (c == ' ') continue;
        if (compact.size() + 1 + 2 > limit) return false; // with "<" and ">" it cannot fit
        compact.push_back(c);
    }

    prepared.clear();
    prepared.push_back('<');
    const std::size_t n = compact.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char c = compact[i];
        // Unary or binary is decided on the formula as written (blank-free), not on the text
        // rewritten so far: "-1.-2" has a unary second minus just as "1.-2" has.
        const bool unary =
            c == '-' && (i == 0 || !(compact[i - 1] == ')' || compact[i - 1] == ']' ||
                                     compact[i - 1] == '}' || IsDigit(compact[i - 1])));
        if (!unary) {
            prepared.push_back(Upper(c));
        } else {
            prepared += "NEG";
            const char next = i + 1 < n ? compact[i + 1] : '\0';
            if (next != '(' && next != '[' && next != '{') {
                prepared.push_back('(');
                while (i + 1 < n && IsNumberChar(compact[i + 1]))
                    prepared.push_back(compact[++i]);
                prepared.push_back(')');
            }
        }
        if (prepared.size() + 1 > limit) return false;
    }
    prepared.push_back('>');
    return prepared.size() <= limit;
}

// Masks the language's names and characters with "&" in a copy; the first character left
// unmasked is outside the language. `inFunction` marks the characters of function names, whose
// X (in EXP) is not a misplaced X.
Failure CheckCharacters(const std::string& text, std::vector<bool>& inFunction) {
    const std::size_t amp = text.find('&');
    if (amp != std::string::npos) return Fail(kFormulaBadCharacter, amp);

    std::string masked = text;
    inFunction.assign(text.size(), false);
    for (const FunctionName& f : kFunctions) {
        for (std::size_t at = masked.find(f.name); at != std::string::npos;
             at = masked.find(f.name, at + f.name.size())) {
            for (std::size_t k = 0; k < f.name.size(); ++k) {
                masked[at + k] = '&';
                inFunction[at + k] = true;
            }
        }
    }
    for (char& c : masked) {
        if (Contains("+-*/<>()[].,XE", c)) c = '&';
    }
    for (std::size_t at = masked.find("PI"); at != std::string::npos;
         at = masked.find("PI", at + 2)) {
        masked[at] = masked[at + 1] = '&';
    }
    for (std::size_t i = 0; i < masked.size(); ++i) {
        if (masked[i] != '&' && !IsDigit(masked[i])) return Fail(kFormulaBadCharacter, i);
    }
    return {};
}

// Every ")" must close an earlier "(" (and every "]" an earlier "["). Reports the first closing
// one without a partner, else the first opening one left open. With `matches`, records for each
// opening character the position of its partner.
Failure CheckBalance(const std::string& text, char open, char close, int code,
                     std::vector<std::size_t>* matches = nullptr) {
    std::vector<std::size_t> openings;
    if (matches) matches->assign(text.size(), 0);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == open) {
            openings.push_back(i);
        } else if (text[i] == close) {
            if (openings.empty()) return Fail(code, i);
            if (matches) (*matches)[openings.back()] = i;
            openings.pop_back();
        }
    }
    if (!openings.empty()) return Fail(code, openings.front());
    return {};
}

// A number is a maximal run of digits and points that starts with a digit. Returns its end.
std::size_t NumberEnd(const std::string& text, std::size_t start) {
    std::size_t end = start;
    while (end < text.size() && IsNumberChar(text[end]))
        ++end;
    return end;
}

Failure CheckNumbers(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        if (!IsDigit(text[i])) {
            ++i;
            continue;
        }
        const std::size_t end = NumberEnd(text, i);
        if (end - i > static_cast<std::size_t>(kFormulaMaxNumberLength)) {
            return Fail(kFormulaNumberTooLong, i);
        }
        int points = 0;
        for (std::size_t k = i; k < end; ++k)
            points += (text[k] == '.' || text[k] == ',');
        if (points > 1) return Fail(kFormulaBadNumber, i);
        i = end;
    }
    return {};
}

// Square brackets are the evaluator's own value references. A formula has none yet, so every
// well-formed index is out of range; the checks still run in their order so that each kind of
// misuse gets its own code.
Failure CheckReferences(const std::string& text, const std::vector<bool>& inFunction) {
    std::vector<std::size_t> matches;
    const Failure balance = CheckBalance(text, '[', ']', kFormulaUnbalancedBrackets, &matches);
    if (balance.code != kFormulaOk) return balance;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '[') continue;
        const std::size_t length = matches[i] - i - 1;
        if (length < 1 || length > 2) return Fail(kFormulaMisplacedX, i);
        for (std::size_t k = i + 1; k < matches[i]; ++k) {
            if (!IsDigit(text[k])) return Fail(kFormulaSyntaxError, i);
        }
        return Fail(kFormulaIndexOutOfRange, i); // no value references exist at this stage
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == 'X' && !inFunction[i]) return Fail(kFormulaMisplacedX, i);
    }
    return {};
}

// The text during compilation: each character remembers where in the prepared text it began,
// so that later errors can still be reported there.
struct Compiled {
    std::string chars;
    std::vector<int> origin;
    std::vector<double> values; // value reference X[k] holds values[k]

    void Replace(std::size_t at, std::size_t length, std::string_view by) {
        const int from = origin[at];
        chars.replace(at, length, by);
        origin.erase(origin.begin() + static_cast<std::ptrdiff_t>(at),
                     origin.begin() + static_cast<std::ptrdiff_t>(at + length));
        origin.insert(origin.begin() + static_cast<std::ptrdiff_t>(at), by.size(), from);
    }

    void ReplaceAll(std::string_view name, std::string_view by) {
        for (std::size_t at = chars.find(name); at != std::string::npos;
             at = chars.find(name, at + by.size())) {
            Replace(at, name.size(), by);
        }
    }

    // Replaces the text at `at` by the next value reference; false when none is left.
    bool AddReference(std::size_t at, std::size_t length, double value) {
        if (values.size() >= static_cast<std::size_t>(kFormulaMaxValues)) return false;
        const std::string name = "X[" + std::to_string(values.size()) + "]";
        values.push_back(value);
        Replace(at, length, name);
        return true;
    }
};

// Digits with at most one point (checked before); a comma reads as the point.
bool ReadNumber(std::string_view digits, double& value) {
    std::string text(digits);
    for (char& c : text) {
        if (c == ',') c = '.';
    }
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

Failure Compile(const std::string& prepared, Compiled& out) {
    out.chars = prepared;
    out.origin.resize(prepared.size());
    for (std::size_t i = 0; i < prepared.size(); ++i)
        out.origin[i] = static_cast<int>(i);
    out.values.clear();

    for (const FunctionName& f : kFunctions)
        out.ReplaceAll(f.name, std::string_view(&f.letter, 1));

    for (std::size_t i = 0; i < out.chars.size();) {
        if (!IsDigit(out.chars[i])) {
            ++i;
            continue;
        }
        const std::size_t end = NumberEnd(out.chars, i);
        const int at = out.origin[i];
        double value = 0;
        if (!ReadNumber(std::string_view(out.chars).substr(i, end - i), value)) {
            return Fail(kFormulaBadNumber, at);
        }
        if (!out.AddReference(i, end - i, value)) return Fail(kFormulaIndexOutOfRange, at);
        i = out.chars.find(']', i) + 1; // continue after the reference just written
    }

    const std::pair<std::string_view, double> constants[] = {{"PI", kPi}, {"E", kEuler}};
    for (const auto& [name, value] : constants) {
        for (std::size_t at = out.chars.find(name); at != std::string::npos;
             at = out.chars.find(name, at + 1)) {
            const int origin = out.origin[at];
            if (!out.AddReference(at, name.size(), value)) {
                return Fail(kFormulaIndexOutOfRange, origin);
            }
        }
    }
    return {};
}

// One element of the pattern and, for evaluation, its token.
struct Element {
    char pattern;     // '<' '>' '(' ')' 'E' function, 'Z' operator, 'V' value, other: stray
    char symbol;      // function letter or operator character
    double value = 0; // for values
    int origin = 0;   // position in the prepared text
};

Failure BuildPattern(const Compiled& compiled, std::vector<Element>& elements) {
    elements.clear();
    const std::string& s = compiled.chars;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        const int origin = compiled.origin[i];
        if (c == 'X') {
            // A reference is X[k] with k written by Compile; anything else is misplaced.
            if (i + 1 >= s.size() || s[i + 1] != '[') return Fail(kFormulaMisplacedX, origin);
            std::size_t k = i + 2;
            std::size_t index = 0;
            while (k < s.size() && IsDigit(s[k]) && k < i + 4)
                index = index * 10 + (s[k++] - '0');
            if (k == i + 2 || k >= s.size() || s[k] != ']' || index >= compiled.values.size()) {
                return Fail(kFormulaMisplacedX, origin);
            }
            elements.push_back({'V', 'V', compiled.values[index], origin});
            i = k;
        } else if (Contains(kFunctionLetters, c)) {
            elements.push_back({'E', c, 0, origin});
        } else if (Contains(kOperators, c)) {
            elements.push_back({'Z', c, 0, origin});
        } else {
            elements.push_back({c, c, 0, origin});
        }
    }
    return {};
}

bool Allowed(char previous, char current) {
    switch (previous) {
    case '<':
        return Contains("VE(", current);
    case '(':
        return Contains("(EV", current);
    case ')':
        return Contains(")>Z", current);
    case 'E':
        return current == '(';
    case 'Z':
        return Contains("(EV", current);
    case 'V':
        return Contains(")Z>", current);
    default:
        return false;
    }
}

// Reports the first element that may not follow its predecessor. An angle bracket written in
// the formula is refused where it stands: only the enclosure may be one.
Failure CheckPattern(const std::vector<Element>& elements) {
    const std::size_t last = elements.size() - 1;
    for (std::size_t i = 1; i <= last; ++i) {
        const char current = elements[i].pattern;
        if ((current == '>' && i != last) || !Allowed(elements[i - 1].pattern, current)) {
            return Fail(kFormulaSyntaxError, static_cast<std::size_t>(elements[i].origin));
        }
    }
    return {};
}

// A group between brackets, after its inner groups were reduced: value (operator value)*.
// "*" and "/" are applied first, left to right, then "+" and "-", left to right.
int EvaluateGroup(const Element* begin, const Element* end, double& result) {
    const std::ptrdiff_t size = end - begin;
    if (size == 0) {
        result = 0;
        return kFormulaOk;
    }
    if (size <= 2) {
        result = begin->value;
        return kFormulaOk;
    }
    if (size % 2 == 0) return kFormulaSyntaxError; // the pattern rules exclude it
    for (std::ptrdiff_t k = 0; k < size; ++k) {
        if (begin[k].pattern != (k % 2 == 0 ? 'V' : 'Z')) return kFormulaSyntaxError;
    }

    // First pass: collapse every run of "*" and "/" into one term.
    std::vector<std::pair<char, double>> terms; // sign operator and term, the first with '+'
    char sign = '+';
    double term = begin[0].value;
    for (std::ptrdiff_t k = 1; k < size; k += 2) {
        const char op = begin[k].symbol;
        const double right = begin[k + 1].value;
        if (op == '*') {
            term *= right;
        } else if (op == '/') {
            if (right == 0) return kFormulaDivisionByZero;
            term /= right;
        } else {
            terms.emplace_back(sign, term);
            sign = op;
            term = right;
        }
    }
    terms.emplace_back(sign, term);

    // Second pass: the sums, left to right.
    result = terms[0].second;
    for (std::size_t k = 1; k < terms.size(); ++k) {
        result = terms[k].first == '+' ? result + terms[k].second : result - terms[k].second;
    }
    return kFormulaOk;
}

int ApplyFunction(char letter, double x, double& result) {
    switch (letter) {
    case 'A':
        result = std::fabs(x);
        break;
    case 'R':
        if (!(x > -kPi / 2 && x < kPi / 2)) return kFormulaArctanDomain;
        result = std::atan(x);
        break;
    case 'C':
        result = std::cos(x);
        break;
    case 'D':
        result = std::exp(x);
        break;
    case 'F':
        result = x - std::trunc(x);
        break;
    case 'L':
        if (!(x > 0)) return kFormulaLogDomain;
        result = std::log(x);
        break;
    case 'N':
        result = -x;
        break;
    case 'S':
        result = std::sin(x);
        break;
    case 'Q':
        result = x * x;
        break;
    case 'W':
        if (!(x >= 0)) return kFormulaSqrtDomain;
        result = std::sqrt(x);
        break;
    default:
        return kFormulaSyntaxError;
    }
    return kFormulaOk;
}

// Innermost groups first: each ")" closes the nearest "(" before it, the group becomes one
// value, and a function right before the group is applied to it. What remains at the end is
// evaluated as one group. A stack gives exactly that order in one pass without recursion.
int Evaluate(const std::vector<Element>& elements, double& result) {
    std::vector<Element> stack;
    stack.reserve(elements.size());
    for (std::size_t i = 1; i + 1 < elements.size(); ++i) { // without the enclosure
        const Element& e = elements[i];
        if (e.pattern != ')') {
            stack.push_back(e);
            continue;
        }
        std::size_t open = stack.size();
        while (open > 0 && stack[open - 1].pattern != '(')
            --open;
        if (open == 0) return kFormulaSyntaxError; // balance was checked; never happens
        double value = 0;
        const int code = EvaluateGroup(stack.data() + open, stack.data() + stack.size(), value);
        if (code != kFormulaOk) return code;
        stack.resize(open - 1);
        if (!stack.empty() && stack.back().pattern == 'E') {
            const int applied = ApplyFunction(stack.back().symbol, value, value);
            if (applied != kFormulaOk) return applied;
            stack.pop_back();
        }
        stack.push_back({'V', 'V', value, 0});
    }
    const int code = EvaluateGroup(stack.data(), stack.data() + stack.size(), result);
    if (code != kFormulaOk) return code;
    return std::isfinite(result) ? kFormulaOk : kFormulaNotFinite;
}

} // namespace

int EvaluateFormula(std::string_view text, double& value, int& position) {
    value = 0;
    position = 0;
    if (text.empty()) return kFormulaBadCharacter;

    std::string prepared;
    if (!Prepare(text, prepared)) {
        position = kFormulaBufferSize - 1;
        return kFormulaNotEnclosed;
    }

    std::vector<bool> inFunction;
    Failure failure = CheckCharacters(prepared, inFunction);
    if (failure.code == kFormulaOk) {
        failure = CheckBalance(prepared, '(', ')', kFormulaUnbalancedParens);
    }
    if (failure.code == kFormulaOk) failure = CheckNumbers(prepared);
    if (failure.code == kFormulaOk) failure = CheckReferences(prepared, inFunction);
    Compiled compiled;
    if (failure.code == kFormulaOk) failure = Compile(prepared, compiled);
    std::vector<Element> elements;
    if (failure.code == kFormulaOk) failure = BuildPattern(compiled, elements);
    if (failure.code == kFormulaOk) failure = CheckPattern(elements);
    if (failure.code != kFormulaOk) {
        position = failure.position;
        return failure.code;
    }

    double result = 0;
    const int code = Evaluate(elements, result);
    if (code == kFormulaOk) value = result;
    return code;
}
