#include "state/UnitSizeUtils.h"

#include <cmath>
#include <stdexcept>

namespace pomora {

namespace {

// Room for value * 10 at every digit; a deliberate compiler extension.
__extension__ typedef unsigned __int128 U128;

// value / 2^shift to `places` decimals, kept exact: the integer part, the decimal digits and
// how the dropped rest compares with half a unit of the last digit.
struct Quotient {
    uint64_t whole = 0;
    std::string digits;
    int restVsHalf = 0;  // -1 below, 0 exactly half, +1 above
    bool LastEven() const {
        return digits.empty() ? whole % 2 == 0 : (digits.back() - '0') % 2 == 0;
    }
};

Quotient Divide(uint64_t value, int shift, int32_t places) {
    const U128 divisor = U128{1} << shift;
    const U128 mask = divisor - 1;
    Quotient q;
    q.whole = static_cast<uint64_t>(U128{value} >> shift);
    U128 rest = U128{value} & mask;
    q.digits.reserve(static_cast<size_t>(places));
    // Each step moves one decimal digit into the integer part; the rest is below 2^shift
    // (at most 2^70), so times ten it stays well inside 128 bits. After `shift` steps the
    // rest is zero and the remaining digits are zeros.
    for (int32_t i = 0; i < places; ++i) {
        if (rest == 0) {
            q.digits.append(static_cast<size_t>(places - i), '0');
            break;
        }
        rest *= 10;
        q.digits += static_cast<char>('0' + static_cast<int>(rest >> shift));
        rest &= mask;
    }
    U128 twice = rest * 2;
    q.restVsHalf = twice < divisor ? -1 : (twice == divisor ? 0 : 1);
    return q;
}

void RoundUp(Quotient& q) {
    for (auto it = q.digits.rbegin(); it != q.digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return;
        }
        *it = '0';
    }
    ++q.whole;
}

Quotient RoundTiesToEven(Quotient q) {
    if (q.restVsHalf > 0 || (q.restVsHalf == 0 && !q.LastEven())) RoundUp(q);
    return q;
}

Quotient RoundTiesAwayFromZero(Quotient q) {
    if (q.restVsHalf >= 0) RoundUp(q);
    return q;
}

std::string Grouped(uint64_t whole) {
    std::string plain = std::to_string(whole);
    std::string out;
    for (size_t i = 0; i < plain.size(); ++i) {
        if (i > 0 && (plain.size() - i) % 3 == 0) out += ',';
        out += plain[i];
    }
    return out;
}

}  // namespace

std::string UnitSizeUtils::GetUnit(int64_t value) {
    if (value < 1'000'000) return std::to_string(value);
    return SizeSuffix(value, 1);
}

std::string UnitSizeUtils::SizeSuffix(int64_t value, int32_t decimalPlaces) {
    if (decimalPlaces < 0) {
        throw std::out_of_range("decimalPlaces must not be negative");
    }
    // The magnitude in unsigned arithmetic, so that INT64_MIN has one too.
    const bool negative = value < 0;
    const uint64_t magnitude =
        negative ? uint64_t{0} - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);

    // log(0) has no magnitude: zero is counted in the smallest unit.
    int m = 0;
    if (magnitude > 0) {
        m = static_cast<int>(std::log(static_cast<double>(magnitude)) / std::log(1024.0));
    }
    if (RoundTiesToEven(Divide(magnitude, 10 * m, decimalPlaces)).whole >= 1000) ++m;

    Quotient shown = RoundTiesAwayFromZero(Divide(magnitude, 10 * m, decimalPlaces));
    std::string text = negative ? "-" : "";
    text += Grouped(shown.whole);
    if (decimalPlaces > 0) {
        text += '.';
        text += shown.digits;
    }
    text += ' ';
    text += SizeSuffixes[static_cast<size_t>(m)];
    return text;
}

}  // namespace pomora
