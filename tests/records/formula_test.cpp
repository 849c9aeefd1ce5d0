#include "records/formula.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kEuler = 2.718281828459045;

struct FormulaCase {
    const char* text;
    int code;
    double value; // expected for kFormulaOk
    int position; // index into the prepared text ("<" + rewritten formula + ">")
};

std::string Repeat(const std::string& piece, int count) {
    std::string s;
    for (int i = 0; i < count; ++i)
        s += piece;
    return s;
}

void Expect(const std::string& text, int code, double value, int position) {
    double v = -1234.5;
    int p = -1;
    const int result = EvaluateFormula(text, v, p);
    const std::string shown = text.size() > 60 ? text.substr(0, 60) + "..." : text;
    EXPECT_EQ(result, code) << shown;
    EXPECT_EQ(p, position) << shown;
    if (code == kFormulaOk)
        EXPECT_DOUBLE_EQ(v, value) << shown;
    else
        EXPECT_EQ(v, 0.0) << shown;
}

TEST(EvaluateFormula, LanguagePrecedenceAndErrorCodes) {
    const FormulaCase cases[] = {
        // Precedence: * and / before + and -, one level left to right, groups first.
        {"1+2*3", kFormulaOk, 7, 0},
        {"(1+2)*3", kFormulaOk, 9, 0},
        {"8/4/2", kFormulaOk, 1, 0},
        {"2-3-4", kFormulaOk, -5, 0},
        {"8/2*4", kFormulaOk, 16, 0},
        {"2*3+4*5-6/3", kFormulaOk, 24, 0},
        {"10-(4-1)*2", kFormulaOk, 4, 0},
        {"((2))", kFormulaOk, 2, 0},
        {"SQR(1+2)*2", kFormulaOk, 18, 0},
        {"SQRT(SQR(3)+SQR(4))", kFormulaOk, 5, 0},
        // Unary minus binds tighter than * and +, and is taken as NEG.
        {"-2*3", kFormulaOk, -6, 0},
        {"2*-3", kFormulaOk, -6, 0},
        {"-(2+3)", kFormulaOk, -5, 0},
        {"-2-3", kFormulaOk, -5, 0},
        {"-2*-3+1", kFormulaOk, 7, 0},
        {"(-1.25)*2", kFormulaOk, -2.5, 0},
        {"-(PI)", kFormulaOk, -kPi, 0},
        {"NEG(4)-1", kFormulaOk, -5, 0},
        {"-PI", kFormulaSyntaxError, 0, 5},  // <NEG()PI>: NEG gets an empty group
        {"PI-1", kFormulaSyntaxError, 0, 3}, // <PINEG(1)>: a minus after a letter is unary
        {"(PI)-1", kFormulaOk, kPi - 1, 0},
        {"-1.-2", kFormulaSyntaxError, 0, 8}, // <NEG(1.)NEG(2)>: unary after a point
        {"--1", kFormulaSyntaxError, 0, 5},   // <NEG()NEG(1)>
        // Functions, constants, case, blanks, comma, number forms.
        {"sqrt(16)+abs(2-5)", kFormulaOk, 7, 0},
        {"SQR(3)", kFormulaOk, 9, 0},
        {"SQRT(9)", kFormulaOk, 3, 0},
        {"ABS(-3)", kFormulaOk, 3, 0},
        {"FRAC(-2.75)", kFormulaOk, -0.75, 0},
        {"frac(2.75)", kFormulaOk, 0.75, 0},
        {"COS(0)+SIN(PI/2)", kFormulaOk, 2, 0},
        {"LN(E)", kFormulaOk, 1, 0},
        {"ARCTAN(1)", kFormulaOk, kPi / 4, 0},
        {"ARCTAN(-1.5)", kFormulaOk, std::atan(-1.5), 0},
        {"E", kFormulaOk, kEuler, 0},
        {"EXP(1)", kFormulaOk, kEuler, 0},
        {"pi", kFormulaOk, kPi, 0},
        {"1,5*2", kFormulaOk, 3, 0},
        {" 1 +  2 ", kFormulaOk, 3, 0},
        {"5.", kFormulaOk, 5, 0},
        {"12345678901234567890", kFormulaOk, 12345678901234567890.0, 0},
        // -1: outside the language; a "&" is found before any earlier stray character.
        {"", kFormulaBadCharacter, 0, 0},
        {"3%", kFormulaBadCharacter, 0, 2},
        {"3%&", kFormulaBadCharacter, 0, 3},
        {"1\t+2", kFormulaBadCharacter, 0, 2},
        {"-{1}", kFormulaBadCharacter, 0, 4},     // <NEG{1}>
        {"SINEG(1)", kFormulaBadCharacter, 0, 1}, // names do not overlap: NEG leaves "SI"
        {"TAN(1)", kFormulaBadCharacter, 0, 1},
        // -2 parentheses; -3 square brackets; -5/-7/-4 index forms; -7 a stray X.
        {"(2", kFormulaUnbalancedParens, 0, 1},
        {"2)+(3", kFormulaUnbalancedParens, 0, 2},
        {"(1.2.3", kFormulaUnbalancedParens, 0, 1}, // parentheses are checked before numbers
        {"X[1", kFormulaUnbalancedBrackets, 0, 2},
        {"1]", kFormulaUnbalancedBrackets, 0, 2},
        {"X[5]", kFormulaIndexOutOfRange, 0, 2},
        {"X[123]", kFormulaMisplacedX, 0, 2},
        {"X[]", kFormulaMisplacedX, 0, 2},
        {"X[E]", kFormulaSyntaxError, 0, 2},
        {"X*2", kFormulaMisplacedX, 0, 1},
        {"2*EXP(X)", kFormulaMisplacedX, 0, 7},
        // -6 / -8 numbers.
        {"1.2.3", kFormulaBadNumber, 0, 1},
        {"1,2.3", kFormulaBadNumber, 0, 1},
        {"2+123456789012345678901", kFormulaNumberTooLong, 0, 3},
        // -4 pattern rules: the element that may not stand where it stands.
        {"2(3)", kFormulaSyntaxError, 0, 2},
        {"2+", kFormulaSyntaxError, 0, 3},
        {"SQRT 16", kFormulaSyntaxError, 0, 5},
        {"()", kFormulaSyntaxError, 0, 2},
        {"   ", kFormulaSyntaxError, 0, 1},
        {"2PI", kFormulaSyntaxError, 0, 2},
        {"1E5", kFormulaSyntaxError, 0, 2},
        {".5", kFormulaSyntaxError, 0, 1},
        {"2**3", kFormulaSyntaxError, 0, 3},
        {"1>2", kFormulaSyntaxError, 0, 2},
        {"<1", kFormulaSyntaxError, 0, 1},
        {"(2+3)4", kFormulaSyntaxError, 0, 6},
        // Evaluation errors stop at the first failing operation, position 0.
        {"1/0", kFormulaDivisionByZero, 0, 0},
        {"2/(1-1)+LN(0)", kFormulaLogDomain, 0, 0}, // every group before the division
        {"LN(1)+2/(1-1)", kFormulaDivisionByZero, 0, 0},
        {"LN(0)", kFormulaLogDomain, 0, 0},
        {"LN(-1)", kFormulaLogDomain, 0, 0},
        {"SQRT(-1)", kFormulaSqrtDomain, 0, 0},
        {"SQRT(0)", kFormulaOk, 0, 0},
        {"ARCTAN(2)", kFormulaArctanDomain, 0, 0},
        {"ARCTAN(-1.6)", kFormulaArctanDomain, 0, 0},
        {"EXP(1000)", kFormulaNotFinite, 0, 0},
        {"1/EXP(1000)", kFormulaOk, 0, 0},
    };
    for (const FormulaCase& c : cases)
        Expect(c.text, c.code, c.value, c.position);
}

// Any text must end in a result or a code: no recursion on nesting, no work beyond the
// buffer, no silent cut that would evaluate only part of a formula.
TEST(EvaluateFormula, LimitsOfLengthNestingAndValueCount) {
    // 498 nested groups around "10" fill the 1000-character buffer exactly; one more is refused.
    Expect(Repeat("(", 498) + "10" + Repeat(")", 498), kFormulaOk, 10, 0);
    Expect(Repeat("(", 499) + "10" + Repeat(")", 499), kFormulaNotEnclosed, 0, 999);
    Expect(Repeat("-(", 199) + "1" + Repeat(")", 199), kFormulaOk, -1, 0); // NEG( ... )
    Expect(Repeat("SQRT(", 160) + "16" + Repeat(")", 160), kFormulaOk, 1, 0);

    // A long formula is refused as a whole, even when its start alone would evaluate.
    Expect("1+" + Repeat("(", 497) + "0" + Repeat(")", 497), kFormulaOk, 1, 0);
    Expect("1+" + Repeat("(", 498) + "0" + Repeat(")", 498), kFormulaNotEnclosed, 0, 999);
    // Unary minus grows the prepared text: 200 x "*-1" is 600 characters but 1400 prepared.
    Expect("1" + Repeat("*-1", 200), kFormulaNotEnclosed, 0, 999);
    Expect(std::string(1'000'000, '('), kFormulaNotEnclosed, 0, 999);
    Expect(std::string(1'000'000, '&'), kFormulaNotEnclosed, 0, 999);
    // Blanks cost nothing.
    Expect(std::string(1'000'000, ' ') + "1+1" + std::string(1'000'000, ' '), kFormulaOk, 2, 0);

    // 100 numbers and constants fit; the 101st is refused where it stands.
    Expect("1" + Repeat("+1", 99), kFormulaOk, 100, 0);
    Expect("1" + Repeat("+1", 100), kFormulaIndexOutOfRange, 0, 201);
    Expect("1" + Repeat("+1", 97) + "+PI+E", kFormulaOk, 98 + kPi + kEuler, 0);
    Expect("1" + Repeat("+1", 98) + "+E+PI", kFormulaIndexOutOfRange, 0,
           199); // PI is counted before E
}

} // namespace
