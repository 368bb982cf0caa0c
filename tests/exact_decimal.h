// The tests' own exact reference for numbers: whole numbers of any size in a
// vector of limbs, and from them the correctly rounded double of a decimal,
// the exact "%.*f" digits of a double and the exact decimal of the half
// between two doubles.  Written plainly, one bit or one small factor at a
// time, and sharing nothing with the program's arithmetic.
#ifndef TESTS_EXACT_DECIMAL_H
#define TESTS_EXACT_DECIMAL_H

#include <cstdint>
#include <string>
#include <vector>

// A whole number, 32-bit limbs least significant first, no zero limb on
// top (zero has none).
typedef std::vector<std::uint32_t> whole_number;

whole_number whole_of(std::uint64_t v);
// a * m + add.
void multiply_add(whole_number& a, std::uint32_t m, std::uint32_t add);
// a * 10^k, a * 5^k, a * 2^k.
void multiply_by_power_of_ten(whole_number& a, int k);
void multiply_by_power_of_five(whole_number& a, int k);
void shift_left(whole_number& a, int k);
// a / d into a, and the remainder (d > 0).
std::uint32_t divide_small(whole_number& a, std::uint32_t d);
// floor(a / b) (b > 0); a keeps the remainder.
whole_number divide(whole_number& a, const whole_number& b);
// -1, 0 or 1 as a < b, a == b or a > b.
int compare(const whole_number& a, const whole_number& b);
// a - b, for a >= b.
void subtract(whole_number& a, const whole_number& b);
// The number of bits of a (0 for zero).
int bit_length(const whole_number& a);
// Word i of a in 64-bit words: limbs 2i and 2i + 1 (0 beyond a's top).
std::uint64_t word(const whole_number& a, int i);
// The decimal digits of a ("0" for zero).
std::string decimal_digits(whole_number a);

// The double nearest the decimal token (an optional sign, digits with an
// optional point, an optional exponent of any length), ties to even, into v;
// false where it rounds past the largest double.  The token must be well
// formed.
bool exact_double(const std::string& token, double& v);

// v as "%.*f" prints it with decimals digits after the point: the exact
// value rounded to nearest, ties to even, a '-' whenever the sign bit is set;
// "inf", "-inf", and "nan" for every NaN.
std::string exact_fixed(double v, int decimals);

// The exact decimal of the half between the finite v >= 0 and the next
// double up (2^1024 past the largest), as "D.DDDe-X" or "D.DDDe+X" with no
// trailing zeros ("De-X" for a single digit).
std::string half_above(double v);

#endif
