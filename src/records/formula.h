#pragma once
#include <string_view>

// Formula evaluator: the small arithmetic language of record formulas and drawing scripts.
//
// Language
//   number     digits with at most one "." (a "," counts as "."), no sign, no exponent, at most
//              20 characters; it must start with a digit (".5" is a syntax error, "5." is 5)
//   constants  PI (3.141592653589793) and E (2.718281828459045)
//   operators  + - * /, and unary minus
//   functions  ABS ARCTAN COS EXP FRAC LN NEG SIN SQR SQRT, argument in parentheses right after
//              the name; angles in radians; FRAC keeps the sign (x - trunc(x)); NEG negates
//   grouping   ( )
//   Letters in any case; blanks (' ') are ignored anywhere; every other character, tabs
//   included, is refused. The letter X (outside EXP) and square brackets are reserved and
//   always refused. Names are found in the order ABS ARCTAN COS EXP FRAC LN NEG SQRT SQR SIN
//   and cannot share letters: in "SINEG" NEG is found first and "SI" is refused (-1).
//
// Precedence, tightest first: groups and function calls, unary minus, * and /, + and -; one
// level is applied from left to right (8/4/2 = 1, 2-3-4 = -5).
//
// Unary minus is decided by the character before the "-" in the blank-free text: it is unary at
// the start and after anything except ")", "]", "}" or a digit. It becomes NEG: before "(" just
// the name (-(2+3) = NEG(2+3)); otherwise it takes the digits and points that follow as its
// argument (2*-3 = 2*NEG(3)). Consequences a caller sees:
//   -PI, -E, -SQRT(4)  are syntax errors (-4): the minus takes no digits, NEG gets an empty
//                      argument; write -(PI), -(SQRT(4)).
//   PI-1, E-1          are syntax errors too: after a letter the minus is unary; write (PI)-1.
//
// Prepared text and error positions
//   The prepared text is the formula with blanks removed, unary minus rewritten as above, upper
//   case, and enclosed in "<" and ">": " -2 * pi" is prepared as "<NEG(2)*PI>". Every position
//   reported for a code from -1 to -9 is a 0-based index into that prepared text; for a syntax
//   error (-4) it is the first element that may not stand where it stands (for "2+" the closing
//   ">", for "2(3)" the "(", for "SQRT 16" the "16"). For codes -101 and below, and on success,
//   the position is 0.
//
// Limits
//   The prepared text holds at most kFormulaBufferSize characters, enclosure included; a longer
//   formula is refused with -9 at position kFormulaBufferSize - 1, where its closing ">" would
//   have to stand. It is never cut and evaluated in part. Within that bound any nesting depth
//   of parentheses is accepted (evaluation uses no recursion).
//   At most kFormulaMaxValues numbers and constants per formula: the next one is refused with
//   -5 at its position. Numbers are counted first, then PI, then E, each from left to right.
//
// Checks run in this order, so the first failing one decides the code: length (-9); a "&"
// anywhere (-1 at the first "&"); the first character outside the language (-1); parentheses
// (-2: the first unmatched ")", else the first "(" left open); numbers from left to right (-6
// when longer than 20 characters, else -8 when they hold two points; position of the number);
// square brackets (-3; then per "[" from left to right: -7 when its index is not one or two
// characters, -4 when not digits, -5 otherwise, all at the "["); an X outside a function name
// (-7); the count of numbers and constants (-5); the pattern (-4). Then evaluation, innermost
// group first, from left to right: -101 to -104 stop at the first failing operation, and -105
// reports a result that is not a finite number.
//
// The function never throws, and any text ends in a result or a code.

// Result codes of EvaluateFormula.
constexpr int kFormulaOk = 0;
constexpr int kFormulaBadCharacter = -1; // outside the language, a "&", or no text
constexpr int kFormulaUnbalancedParens = -2;
constexpr int kFormulaUnbalancedBrackets = -3; // square brackets
constexpr int kFormulaSyntaxError = -4;        // pattern rule broken, or "[" index not digits
constexpr int kFormulaIndexOutOfRange = -5;    // "[" index, or more than kFormulaMaxValues
constexpr int kFormulaNumberTooLong = -6;
constexpr int kFormulaMisplacedX = -7;  // an X, or a "[" index of 0 or 3+ characters
constexpr int kFormulaBadNumber = -8;   // more than one point
constexpr int kFormulaNotEnclosed = -9; // prepared text does not fit the buffer
constexpr int kFormulaDivisionByZero = -101;
constexpr int kFormulaLogDomain = -102;    // LN of a value <= 0
constexpr int kFormulaSqrtDomain = -103;   // SQRT of a negative value
constexpr int kFormulaArctanDomain = -104; // ARCTAN outside (-pi/2, pi/2)
constexpr int kFormulaNotFinite = -105;    // overflow: the result is infinite or NaN

constexpr int kFormulaBufferSize = 1000;
constexpr int kFormulaMaxValues = 100;
constexpr int kFormulaMaxNumberLength = 20;

// Evaluates `text`. Returns kFormulaOk with the result in `value`, or a negative code with
// `value` 0 and `position` as described above. An empty text returns kFormulaBadCharacter at
// position 0; a text of blanks only is prepared as "<>" and returns kFormulaSyntaxError at 1.
int EvaluateFormula(std::string_view text, double& value, int& position);
