// The tests' exact reference: whole numbers in a vector of limbs, and the
// conversions between decimals and doubles worked out in them.
#include "tests/exact_decimal.h"

#include <cstring>

namespace {

// Keeps the rule that no zero limb stands on top. compare ranks by limb count first and bit_length
// reads the top limb, so an operation that can shrink a number has to end here.
void trim(whole_number& a)
{
    while (!a.empty() && a.back() == 0)
        a.pop_back();
}

// a / 2 into a.
void halve(whole_number& a)
{
    // Going upward, a[i + 1] still holds its old value when its lowest bit moves into a[i].
    for (std::size_t i = 0; i < a.size(); ++i)
        a[i] = a[i] >> 1 | (i + 1 < a.size() ? a[i + 1] << 31 : 0);
    trim(a);
}

// Bit i of a, and whether any bit below bit i is set.
bool bit(const whole_number& a, int i)
{
    std::size_t limb = static_cast<std::size_t>(i / 32);
    return limb < a.size() && (a[limb] >> (i % 32) & 1) != 0;
}

bool any_bit_below(const whole_number& a, int i)
{
    for (int limb = 0; limb < i / 32 && limb < static_cast<int>(a.size()); ++limb)
        if (a[static_cast<std::size_t>(limb)] != 0)
            return true;
    // The limb holding bit i counts only through its lower i % 32 bits; with i % 32 == 0 the whole
    // limbs above have already covered everything.
    std::size_t last = static_cast<std::size_t>(i / 32);
    return i % 32 != 0 && last < a.size() && (a[last] & ((std::uint32_t(1) << (i % 32)) - 1)) != 0;
}

// a / 2^k, rounded down.
void shift_right(whole_number& a, int k)
{
    std::size_t limbs = static_cast<std::size_t>(k / 32);
    a.erase(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(limbs < a.size() ? limbs : a.size()));
    int bits = k % 32;
    // Skipped for whole limbs, since a shift of a 32-bit limb by 32 - 0 is undefined.
    if (bits != 0)
        for (std::size_t i = 0; i < a.size(); ++i)
            a[i] = a[i] >> bits | (i + 1 < a.size() ? a[i + 1] << (32 - bits) : 0);
    trim(a);
}

double from_bits(std::uint64_t b)
{
    double v;
    std::memcpy(&v, &b, sizeof v);
    return v;
}

// v = sign * m * 2^e exactly, m < 2^53, for finite v.
void split(double v, bool& negative, std::uint64_t& m, int& e)
{
    std::uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    negative = (b >> 63) != 0;
    int biased = static_cast<int>(b >> 52 & 0x7ff);
    m = b & ((std::uint64_t(1) << 52) - 1);
    if (biased != 0)
        m |= std::uint64_t(1) << 52;
    // Subnormals have no implicit top bit but share the exponent of the smallest normals, so a
    // biased 0 counts as 1 and e is -1074. For 1.0, biased is 1023, m = 2^52 and e = -52.
    e = (biased != 0 ? biased : 1) - 1075;
}

} // namespace

whole_number whole_of(std::uint64_t v)
{
    whole_number a = {static_cast<std::uint32_t>(v), static_cast<std::uint32_t>(v >> 32)};
    trim(a);
    return a;
}

void multiply_add(whole_number& a, std::uint32_t m, std::uint32_t add)
{
    std::uint64_t carry = add;
    for (std::uint32_t& limb : a) {
        // The largest case, (2^32 - 1)^2 + 2^32 - 1, is still below 2^64, so t cannot overflow and
        // its upper half fits the next carry.
        std::uint64_t t = std::uint64_t{limb} * m + carry;
        limb = static_cast<std::uint32_t>(t);
        carry = t >> 32;
    }
    if (carry != 0)
        a.push_back(static_cast<std::uint32_t>(carry));
    trim(a);
}

void multiply_by_power_of_ten(whole_number& a, int k)
{
    for (; k >= 9; k -= 9)
        multiply_add(a, 1000000000u, 0);
    for (; k > 0; --k)
        multiply_add(a, 10, 0);
}

void multiply_by_power_of_five(whole_number& a, int k)
{
    // 5^13 = 1220703125 is the largest power of five that fits a 32-bit factor.
    for (; k >= 13; k -= 13)
        multiply_add(a, 1220703125u, 0);
    for (; k > 0; --k)
        multiply_add(a, 5, 0);
}

void shift_left(whole_number& a, int k)
{
    // Zero has to stay without limbs; inserting low zero limbs would break that.
    if (a.empty() || k == 0)
        return;
    a.insert(a.begin(), static_cast<std::size_t>(k / 32), 0);
    int bits = k % 32;
    if (bits != 0) {
        std::uint32_t carry = 0;
        for (std::uint32_t& limb : a) {
            std::uint32_t next = limb >> (32 - bits);
            limb = limb << bits | carry;
            carry = next;
        }
        if (carry != 0)
            a.push_back(carry);
    }
}

std::uint32_t divide_small(whole_number& a, std::uint32_t d)
{
    std::uint64_t rest = 0;
    for (std::size_t i = a.size(); i-- > 0;) {
        // rest is below d, so t / d is below 2^32 and fits the limb.
        std::uint64_t t = rest << 32 | a[i];
        a[i] = static_cast<std::uint32_t>(t / d);
        rest = t % d;
    }
    trim(a);
    return static_cast<std::uint32_t>(rest);
}

// Binary long division: b is lined up with the top bit of a, then subtracted wherever it fits
// while being halved back down. For 13 / 3, top is 2 and d runs 12, 6, 3: 12 fits and leaves 1,
// the others do not, so q = 4 and a = 1.
whole_number divide(whole_number& a, const whole_number& b)
{
    whole_number q;
    int top = bit_length(a) - bit_length(b);
    // Fewer bits means a < b: the quotient is zero and a is already the remainder.
    if (top < 0)
        return q;
    whole_number d = b;
    shift_left(d, top);
    q.assign(static_cast<std::size_t>(top / 32 + 1), 0);
    for (int i = top; i >= 0; --i) {
        if (compare(a, d) >= 0) {
            subtract(a, d);
            q[static_cast<std::size_t>(i / 32)] |= std::uint32_t(1) << (i % 32);
        }
        halve(d);
    }
    trim(q);
    return q;
}

int compare(const whole_number& a, const whole_number& b)
{
    // Sizes decide only because both numbers are trimmed.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    for (std::size_t i = a.size(); i-- > 0;)
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    return 0;
}

void subtract(whole_number& a, const whole_number& b)
{
    std::uint64_t borrow = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // A negative difference wraps around and sets bit 63, while one that is not negative stays
        // below 2^32, so bit 63 is the borrow.
        std::uint64_t t = std::uint64_t{a[i]} - (i < b.size() ? b[i] : 0) - borrow;
        a[i] = static_cast<std::uint32_t>(t);
        borrow = t >> 63;
    }
    trim(a);
}

std::uint64_t word(const whole_number& a, int i)
{
    std::size_t low = 2 * static_cast<std::size_t>(i);
    return (low + 1 < a.size() ? std::uint64_t{a[low + 1]} << 32 : 0) | (low < a.size() ? a[low] : 0);
}

int bit_length(const whole_number& a)
{
    if (a.empty())
        return 0;
    int n = 32 * static_cast<int>(a.size() - 1);
    for (std::uint32_t top = a.back(); top != 0; top >>= 1)
        ++n;
    return n;
}

std::string decimal_digits(whole_number a)
{
    // Nine digits a division, the lowest first, written from the end.
    std::string digits(10 * a.size() + 10, '0');
    // A limb adds fewer than ten decimal digits, and the spare ten leave room for the zeros that
    // fill out the highest group of nine.
    std::size_t end = digits.size();
    while (!a.empty()) {
        std::uint32_t group = divide_small(a, 1000000000u);
        for (int i = 0; i < 9; ++i, group /= 10)
            digits[--end] = static_cast<char>('0' + group % 10);
    }
    std::size_t first = digits.find_first_not_of('0');
    return first == std::string::npos ? "0" : digits.substr(first);
}

bool exact_double(const std::string& token, double& v)
{
    // The digits D, and the exponent e of the value D * 10^e.
    std::size_t i = 0;
    bool negative = false;
    if (token[i] == '+' || token[i] == '-')
        negative = token[i++] == '-';
    std::string digits;
    long long e = 0;
    for (bool point = false; i < token.size() && (token[i] == '.' || (token[i] >= '0' && token[i] <= '9')); ++i) {
        if (token[i] == '.') {
            point = true;
            continue;
        }
        digits += token[i];
        // Each digit after the point lowers the exponent by one: "12.5" gives the digits 125 and e
        // = -1.
        e -= point;
    }
    if (i < token.size()) {  // the exponent, held to a size far past any double
        bool below = token[++i] == '-';
        i += token[i] == '+' || token[i] == '-';
        long long written = 0;
        // Later digits are still passed over but no longer added once written reaches 10^8, so it
        // stays below 10^9 however long the exponent is.
        for (; i < token.size(); ++i)
            if (written < 100000000)
                written = written * 10 + (token[i] - '0');
        e += below ? -written : written;
    }
    std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) {
        v = negative ? -0.0 : 0.0;
        return true;
    }
    digits = digits.substr(first);
    long long n = static_cast<long long>(digits.size());
    // D * 10^e lies in [10^(n-1+e), 10^(n+e)).
    if (n + e <= -330) {  // below 10^-330, far below half the least subnormal
        v = negative ? -0.0 : 0.0;
        return true;
    }
    // Besides settling the overflow early, this bounds the powers of ten built below; values
    // between the largest double and 10^310 are caught by the later checks.
    if (n + e > 310)  // at least 10^310
        return false;

    // The value is num / den.
    whole_number num, den = whole_of(1);
    // Nine digits at a time, the last group with its own smaller scale: "12345678901" goes in as
    // 123456789, then times 100 plus 1.
    for (std::size_t at = 0; at < digits.size(); at += 9) {
        std::string group = digits.substr(at, 9);
        std::uint32_t scale = 1;
        for (std::size_t j = 0; j < group.size(); ++j)
            scale *= 10;
        multiply_add(num, scale, static_cast<std::uint32_t>(std::stoul(group)));
    }
    if (e >= 0)
        multiply_by_power_of_ten(num, static_cast<int>(e));
    else
        multiply_by_power_of_ten(den, static_cast<int>(-e));

    // Its top bit is 2^top: num / den lies in [2^(b-1), 2^(b+1)) for b the
    // difference of their bit lengths.
    int b = bit_length(num) - bit_length(den);
    // Copies, because only the comparison needs the aligned values. For 0.1 = 1 / 10, b is 1 - 4 =
    // -3, and 1 * 8 < 10 makes top -4: 2^-4 <= 0.1 < 2^-3.
    whole_number scaled_num = num, scaled_den = den;
    shift_left(b >= 0 ? scaled_den : scaled_num, b >= 0 ? b : -b);
    int top = compare(scaled_num, scaled_den) >= 0 ? b : b - 1;
    if (top > 1023)
        return false;

    // The unit of the last place, 2^unit: 2^(top - 52), or 2^-1074 for a
    // subnormal.  q = floor(value / 2^unit) < 2^53, and the rest decides.
    int unit = top - 52 < -1074 ? -1074 : top - 52;
    if (unit < 0)
        shift_left(num, -unit);
    else
        shift_left(den, unit);
    std::uint64_t q = word(divide(num, den), 0);  // num is the rest now
    // Doubling the rest compares it with half of den without halving den, which could be odd and
    // lose a bit.
    whole_number twice_rest = num;
    shift_left(twice_rest, 1);
    int c = compare(twice_rest, den);
    if (c > 0 || (c == 0 && (q & 1) != 0))
        ++q;
    // Rounding up can carry into a 54th bit. 2^53 halves exactly, so one step up in unit keeps the
    // value.
    if (q == std::uint64_t(1) << 53) {
        q >>= 1;
        ++unit;
    }
    // With unit at -1074, q is the bit pattern itself. A subnormal rounded up to 2^52 takes the
    // branch below and gets biased exponent 1, the smallest normal.
    std::uint64_t bits = q;  // a subnormal, or zero
    if (q >= std::uint64_t(1) << 52) {
        int biased = unit + 1075;
        // Reached when a value with top 1023 rounds up to 2^1024: unit goes from 971 to 972, and
        // biased becomes 2047.
        if (biased >= 2047)
            return false;
        bits = std::uint64_t(static_cast<unsigned>(biased)) << 52 | (q - (std::uint64_t(1) << 52));
    }
    v = from_bits(bits | (negative ? std::uint64_t(1) << 63 : 0));
    return true;
}

std::string exact_fixed(double v, int decimals)
{
    std::uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    std::string sign = (b >> 63) != 0 ? "-" : "";
    // With the sign bit masked off, every pattern above that of infinity is a NaN.
    if ((b & ~(std::uint64_t(1) << 63)) > 0x7ff0000000000000ULL)
        return "nan";
    if ((b & ~(std::uint64_t(1) << 63)) == 0x7ff0000000000000ULL)
        return sign + "inf";
    bool negative;
    std::uint64_t m;
    int e;
    split(v, negative, m, e);
    // n = m * 2^e * 10^decimals rounded to a whole number, ties to even.
    whole_number n = whole_of(m);
    multiply_by_power_of_ten(n, decimals);
    if (e >= 0) {
        shift_left(n, e);
    } else {
        int k = -e;
        // Both are read before the shift drops these bits: bit k - 1 is worth one half, and
        // whatever lies below it breaks a tie.
        bool half = bit(n, k - 1), below = any_bit_below(n, k - 1);
        shift_right(n, k);
        // After the shift, bit 0 tells whether the whole part is odd. 2.5 with no decimals is an
        // exact half over an even 2 and stays 2, while 3.5 goes to 4.
        if (half && (below || bit(n, 0)))
            multiply_add(n, 1, 1);
    }
    std::string digits = decimal_digits(n);
    // Zeros in front guarantee one digit before the point: 0.05 with two decimals has the digits
    // "5", padded to "005" and cut into "0.05".
    if (static_cast<int>(digits.size()) < decimals + 1)
        digits.insert(0, static_cast<std::size_t>(decimals + 1) - digits.size(), '0');
    std::size_t point = digits.size() - static_cast<std::size_t>(decimals);
    return sign + digits.substr(0, point) + (decimals > 0 ? "." + digits.substr(point) : "");
}

std::string half_above(double v)
{
    bool negative;
    std::uint64_t m;
    int e;
    split(v, negative, m, e);
    // (2m + 1) * 2^(e - 1): a whole number, or (2m + 1) * 5^k / 10^k.
    whole_number n = whole_of(2 * m + 1);
    // For k > 0 the value is (2m + 1) / 2^k, and multiplying above and below by 5^k turns the
    // divisor into 10^k, so the decimal expansion is finite and exact.
    int k = 1 - e;
    if (k <= 0)
        shift_left(n, -k);
    else
        multiply_by_power_of_five(n, k);
    std::string digits = decimal_digits(n);
    // Taken before the trailing zeros go, because it counts all the digits: the first of L digits
    // over 10^k is worth 10^(L - 1 - k).
    int exponent = static_cast<int>(digits.size()) - 1 - (k > 0 ? k : 0);
    digits.erase(digits.find_last_not_of('0') + 1);
    std::string text = digits.substr(0, 1);
    if (digits.size() > 1)
        text += "." + digits.substr(1);
    return text + (exponent < 0 ? "e-" : "e+") + std::to_string(exponent < 0 ? -exponent : exponent);
}
