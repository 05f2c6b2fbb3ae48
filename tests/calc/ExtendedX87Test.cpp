// Differential test of every Extended operation against the x87 unit:
// results bit for bit and the same failure condition, on fixed seeds.
#include "Exceptions.h"
#include "Extended.h"
#include "FloatEnvironment.h"
#include "Raises.h"
#include "X87Oracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

using calc::Extended;

namespace {

// Prints the 16-bit sign and exponent field as four hex digits and the 64-bit significand as
// sixteen, so a failing operand can be rebuilt with Extended::fromBits.
std::string describe(Extended v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%04x:%016llx", v.signExponent(), static_cast<unsigned long long>(v.significand()));
    return text;
}

// Operands spread over the whole format with weight on the places where
// rounding is hard: exponent extremes, denormals, sparse significands that
// produce exact ties, and operands close to each other for cancellation.
class OperandGenerator {
public:
    // A fixed seed for mt19937_64 makes every run draw the same operand sequence, so a reported
    // mismatch can be reproduced.
    explicit OperandGenerator(std::uint64_t seed) : random_(seed) {}

    Extended next()
    {
        // Twelve buckets: cases 0 to 4 take one each, and ordinary exponents within 80 of the bias
        // 16383, magnitudes of roughly 2^-80 to 2^80, take the other seven.
        switch (pick(12)) {
        case 0: return special();
        case 1: return make(pickExponent(1, 70), significandLike());                  // near the bottom
        case 2: return make(pickExponent(0x7FFE - 70, 0x7FFE), significandLike());    // near the top
        // Exponent field 0 with the significand shifted right by 1 to 63 keeps the integer bit
        // clear, giving a denormal or, when the shift leaves nothing, a signed zero.
        case 3: return Extended::fromBits(sign(), random_() >> (1 + pick(63)));        // denormal
        case 4: return make(pickExponent(1, 0x7FFE), significandLike());              // anywhere
        default: return make(pickExponent(16383 - 80, 16383 + 80), significandLike()); // ordinary
        }
    }

    // A second operand near the first, for cancellation and ties in addition.
    Extended near(Extended a)
    {
        // Zeros, denormals, infinities and NaNs have no exponent to perturb, so they get an
        // independent operand, as does one case in three otherwise.
        if (a.exponentField() == 0 || a.exponentField() == 0x7FFF || pick(3) == 0)
            return next();
        // pick(140) - 70 moves the exponent by -70 to +69, and clamping to 1..0x7FFE keeps the
        // result normal and finite.
        const int exponent = std::clamp(a.exponentField() + static_cast<int>(pick(140)) - 70, 1, 0x7FFE);
        std::uint64_t significand = a.significand();
        // Flip one bit, nudge by -8 to +7 with unsigned wraparound, swap in a sparse significand,
        // or keep the magnitude unchanged so that with opposite signs an addition cancels
        // completely.
        switch (pick(4)) {
        case 0: significand ^= std::uint64_t{1} << pick(64); break;
        case 1: significand += pick(16) - 8; break;
        case 2: significand = sparse(); break;
        default: break;
        }
        // The integer bit is set again because a flip or nudge may have cleared it; the sign is
        // drawn afresh.
        return Extended::fromBits(static_cast<std::uint16_t>(sign() | exponent), significand | Extended::kIntegerBit);
    }

    // Returns 0 to n - 1; n must be nonzero.
    std::uint64_t pick(std::uint64_t n) { return random_() % n; }

private:
    std::uint16_t sign() { return pick(2) ? Extended::kSignBit : 0; }
    // Inclusive of both bounds: pickExponent(1, 70) gives 1 to 70.
    int pickExponent(int low, int high) { return low + static_cast<int>(pick(high - low + 1)); }

    // ORing in the integer bit makes every result a normal in the explicit-bit encoding; the
    // exponent must fit in 15 bits so it does not reach the sign.
    Extended make(int exponent, std::uint64_t significand)
    {
        return Extended::fromBits(static_cast<std::uint16_t>(sign() | exponent), significand | Extended::kIntegerBit);
    }

    // The integer bit plus one to four random bits, possibly coinciding; such short significands
    // make sums and products land exactly on halfway points.
    std::uint64_t sparse()
    {
        std::uint64_t s = Extended::kIntegerBit;
        for (int i = static_cast<int>(pick(4)); i >= 0; --i)
            s |= std::uint64_t{1} << pick(64);
        return s;
    }

    std::uint64_t significandLike()
    {
        // One in five sparse, one in five a run of ones from a random bit up to bit 63, which
        // always includes the integer bit, and three in five fully random.
        switch (pick(5)) {
        case 0: return sparse();
        case 1: return ~std::uint64_t{0} << pick(64);
        default: return random_();
        }
    }

    Extended special()
    {
        static const Extended specials[] = {
            Extended::fromBits(0x0000, 0),                     // +0
            Extended::fromBits(0x8000, 0),                     // -0
            Extended::fromBits(0x7FFF, Extended::kIntegerBit), // +inf
            Extended::fromBits(0xFFFF, Extended::kIntegerBit), // -inf
            Extended::fromBits(0x7FFF, 0xC000000000000000u),   // quiet NaN
            Extended::fromBits(0x0000, 1),                     // smallest denormal
            Extended::fromBits(0x0000, 0x7FFFFFFFFFFFFFFFu),   // largest denormal
            Extended::fromBits(0x0001, Extended::kIntegerBit), // smallest normal
            Extended::fromBits(0x7FFE, ~std::uint64_t{0}),     // largest finite
            Extended::fromInt64(1),
            Extended::fromInt64(-1),
            Extended::fromInt64(10),
        };
        // Each of the twelve specials is equally likely.
        return specials[pick(std::size(specials))];
    }

    std::mt19937_64 random_;
};

using BinaryOperation = Extended (*)(Extended, Extended);

// Pairs the software operation with the long double expression it must reproduce on the x87.
struct BinaryCase {
    const char* name;
    BinaryOperation software;
    long double (*hardware)(long double, long double);
};

// The volatile store keeps the compiler from folding the operation or moving it away from the flag
// read that follows.
long double x87Add(long double a, long double b) { volatile long double r = a + b; return r; }
long double x87Subtract(long double a, long double b) { volatile long double r = a - b; return r; }
long double x87Multiply(long double a, long double b) { volatile long double r = a * b; return r; }
long double x87Divide(long double a, long double b) { volatile long double r = a / b; return r; }

// Runs an operation in the default mode and reports the flag its exception
// stands for, so the throwing path is compared as well.
std::uint8_t flagThrownInDefaultMode(const std::function<void()>& operation)
{
    // Exceptions other than these three are not caught and leave the test.
    try {
        operation();
    } catch (const calc::EInvalidOp&) {
        return calc::kFlagInvalid;
    } catch (const calc::EZeroDivide&) {
        return calc::kFlagZeroDivide;
    } catch (const calc::EOverflow&) {
        return calc::kFlagOverflow;
    }
    return 0;
}

// The first flag the x87 would trap on; invalid and zero-divide exclude each
// other, and neither comes with an overflow.
std::uint8_t firstTrap(std::uint8_t flags)
{
    // Checked in this order, so with several flags set invalid wins over zero-divide and both over
    // overflow.
    for (std::uint8_t flag : {calc::kFlagInvalid, calc::kFlagZeroDivide, calc::kFlagOverflow})
        if (flags & flag)
            return flag;
    return 0;
}

// Per operation; the loop also stops after ten mismatches to keep the failure output bounded.
constexpr int kCasesPerOperation = 1'500'000;

class ExtendedX87 : public ::testing::TestWithParam<BinaryCase> {
protected:
    void SetUp() override
    {
        if (!PRICECALC_HAVE_X87_ORACLE)
            GTEST_SKIP() << "long double is not the x87 extended format here; no oracle";
    }
};

} // namespace

TEST_P(ExtendedX87, BinaryOperationMatchesHardware)
{
    const BinaryCase& op = GetParam();
    // Each operation gets its own seed from its name, but std::hash's result depends on the
    // standard library, so the sequence is fixed only per library.
    OperandGenerator operands(0x5EED0000u + std::hash<std::string>{}(op.name) % 1000);
    int mismatches = 0;
    for (int i = 0; i < kCasesPerOperation && mismatches < 10; ++i) {
        const Extended a = operands.next();
        const Extended b = operands.near(a);
        // Clearing first makes takeFlags report only what this one hardware operation raised.
        std::feclearexcept(FE_ALL_EXCEPT);
        const Extended expected = oracle::fromLongDouble(op.hardware(oracle::toLongDouble(a), oracle::toLongDouble(b)));
        const std::uint8_t expectedFlags = oracle::takeFlags();

        Extended actual;
        std::uint8_t actualFlags;
        {
            // Inside this scope the software operation must return its value and leave flags
            // pending, as the x87 does, so result and flags can both be compared; the scope closes
            // before the default-mode check below.
            calc::ConversionModeScope masked;
            actual = op.software(a, b);
            actualFlags = calc::pendingFloatFlags();
        }
        // identicalTo compares encodings, so +0 against -0 or differing NaN payloads count as
        // mismatches.
        if (!actual.identicalTo(expected) || actualFlags != expectedFlags) {
            ++mismatches;
            ADD_FAILURE() << op.name << "(" << describe(a) << ", " << describe(b) << ") = " << describe(actual)
                          << " flags " << int(actualFlags) << ", x87 gives " << describe(expected) << " flags "
                          << int(expectedFlags);
            // A case already reported skips the throw check so it is not counted twice.
            continue;
        }
        // The throwing path is checked for every case that raised a flag and for every 64th quiet
        // one, which still confirms that quiet cases do not throw at a fraction of the cost.
        if (expectedFlags != 0 || i % 64 == 0) {
            const std::uint8_t thrown = flagThrownInDefaultMode([&] { op.software(a, b); });
            if (thrown != firstTrap(expectedFlags)) {
                ++mismatches;
                ADD_FAILURE() << op.name << "(" << describe(a) << ", " << describe(b) << ") threw flag "
                              << int(thrown) << " in the default mode, expected " << int(firstTrap(expectedFlags));
            }
        }
    }
}

// divide_by_reciprocal is held to the same x87Divide results, so division through ExtendedDivisor
// must give the bits and flags of plain division.
INSTANTIATE_TEST_SUITE_P(
    Operations, ExtendedX87,
    ::testing::Values(BinaryCase{"add", [](Extended a, Extended b) { return a + b; }, x87Add},
                      BinaryCase{"subtract", [](Extended a, Extended b) { return a - b; }, x87Subtract},
                      BinaryCase{"multiply", [](Extended a, Extended b) { return a * b; }, x87Multiply},
                      BinaryCase{"divide", [](Extended a, Extended b) { return a / b; }, x87Divide},
                      BinaryCase{"divide_by_reciprocal",
                                 [](Extended a, Extended b) { return a / calc::ExtendedDivisor(b); }, x87Divide}),
    [](const auto& info) { return std::string(info.param.name); });

class ExtendedX87Unary : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!PRICECALC_HAVE_X87_ORACLE)
            GTEST_SKIP() << "long double is not the x87 extended format here; no oracle";
    }
};

#if PRICECALC_HAVE_X87_ORACLE
namespace {
// frndint rounds the top of the x87 stack to an integer in the current rounding mode, nearest-even
// by default, so 2.5 gives 2 and 3.5 gives 4.
long double x87RoundToInteger(long double x)
{
    long double r;
    asm volatile("frndint" : "=t"(r) : "0"(x));
    return r;
}

// What frndint makes of |x|, as an integer; 2^64 - 1 when that does not fit.
std::uint64_t x87RoundedMagnitude(long double x)
{
    // Works on the magnitude; 2^64 is the first value that no longer fits, and every larger result
    // maps to all ones.
    const long double rounded = x87RoundToInteger(x < 0 ? -x : x);
    if (!(rounded < 18446744073709551616.0L)) // NaN too
        return ~std::uint64_t{0};
    return static_cast<std::uint64_t>(rounded);
}

double x87ToDouble(long double x)
{
    // Storing through a volatile double makes the rounding to double precision happen here, so its
    // overflow or underflow flags are the ones read next.
    volatile double r = static_cast<double>(x);
    return r;
}
} // namespace

TEST_F(ExtendedX87Unary, RoundingToIntegerAndToDoubleMatchHardware)
{
    OperandGenerator operands(0x5EED1234u);
    std::mt19937_64 extra(77);
    int mismatches = 0;
    for (int i = 0; i < kCasesPerOperation && mismatches < 10; ++i) {
        Extended x = operands.next();
        // Unbiased exponent 0 to 65, so values straddle 2^64; clearing up to 63 low significand
        // bits leaves few fractional bits, so many values are integers or exact halves.
        if (i % 3 == 0) // values around the 64-bit integer range and half-integers
            x = Extended::fromBits(static_cast<std::uint16_t>((extra() & Extended::kSignBit) | (16383 + extra() % 66)),
                                   (extra() | Extended::kIntegerBit) & (~std::uint64_t{0} << (extra() % 64)));
        // Exponent either 1022 to 1024 above the bias, straddling the double limit near 2^1024, or
        // 1022 to 1081 below it, into double subnormals; one significand in four is all ones with
        // up to 12 low bits cleared, close to the overflow boundary 2^1024 - 2^970.
        if (i % 3 == 1) // around the double range: overflow boundary and subnormals
            x = Extended::fromBits(static_cast<std::uint16_t>((extra() & Extended::kSignBit)
                                                              | (extra() % 2 ? 16383 + 1023 + extra() % 3 - 1
                                                                             : 16383 - 1022 - extra() % 60)),
                                   extra() % 4 == 0 ? ~std::uint64_t{0} << (extra() % 13) : extra() | Extended::kIntegerBit);
        const long double hardwareX = oracle::toLongDouble(x);

        const std::uint64_t expectedMagnitude = x87RoundedMagnitude(hardwareX);
        std::feclearexcept(FE_ALL_EXCEPT);
        const double expectedDouble = x87ToDouble(hardwareX);
        const std::uint8_t doubleFlags = oracle::takeFlags();

        // The scope lasts to the end of the iteration, covering both software conversions and the
        // flag read.
        calc::ConversionModeScope masked;
        const std::uint64_t magnitude = x.roundedMagnitude();
        const double asDouble = x.toDouble();
        const std::uint8_t ourDoubleFlags = calc::pendingFloatFlags();

        // Comparing bytes rather than values tells +0 from -0.
        const bool doublesMatch = std::memcmp(&asDouble, &expectedDouble, sizeof asDouble) == 0;
        if (magnitude != expectedMagnitude || !doublesMatch || ourDoubleFlags != doubleFlags) {
            ++mismatches;
            ADD_FAILURE() << describe(x) << ": rounded magnitude " << magnitude << " vs " << expectedMagnitude
                          << ", fst " << asDouble << " vs " << expectedDouble << " flags " << int(ourDoubleFlags)
                          << " vs " << int(doubleFlags);
        }
    }
}

TEST_F(ExtendedX87Unary, ExactConversionsFromIntegersAndDoubles)
{
    std::mt19937_64 random(4242);
    for (int i = 0; i < 200'000; ++i) {
        // A random 64-bit value shifted right by 0 to 63 bits, then negated at random, covers
        // integers of every magnitude.
        const std::int64_t integer = static_cast<std::int64_t>(random() >> random() % 64) * (random() % 2 ? 1 : -1);
        EXPECT_TRUE(Extended::fromInt64(integer).identicalTo(oracle::fromLongDouble(static_cast<long double>(integer))))
            << integer;
        std::uint64_t bits = random();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        // NaNs are skipped; their encodings are not compared here.
        if (std::isnan(d))
            continue;
        EXPECT_TRUE(Extended::fromDouble(d).identicalTo(oracle::fromLongDouble(static_cast<long double>(d))))
            << std::hexfloat << d;
    }
    // INT64_MIN is checked separately, since its magnitude has no positive int64 and the random
    // loop hardly ever reaches it.
    EXPECT_TRUE(Extended::fromInt64(std::numeric_limits<std::int64_t>::min())
                    .identicalTo(oracle::fromLongDouble(static_cast<long double>(std::numeric_limits<std::int64_t>::min()))));
}

TEST_F(ExtendedX87Unary, ComparisonAgreesWithHardware)
{
    OperandGenerator operands(99);
    for (int i = 0; i < 300'000; ++i) {
        const Extended a = operands.next();
        const Extended b = operands.near(a);
        const long double x = oracle::toLongDouble(a), y = oracle::toLongDouble(b);
        ASSERT_EQ(a < b, x < y) << describe(a) << " " << describe(b);
        ASSERT_EQ(a == b, x == y) << describe(a) << " " << describe(b);
        ASSERT_EQ(a > b, x > y) << describe(a) << " " << describe(b);
        // Negation must match the hardware bit for bit, including on zeros, infinities and NaNs.
        ASSERT_TRUE((-a).identicalTo(oracle::fromLongDouble(-x)));
    }
}
#endif

// Boundaries named one by one, independent of the oracle.
TEST(ExtendedBoundaries, StoringIntoADoubleOverflowsFromTwoTo1024MinusTwoTo970)
{
    // 2^1024 - 2^970 is the first magnitude that rounds to 2^1024.
    const Extended threshold = Extended::fromBits(16383 + 1023, 0xFFFFFFFFFFFFFC00u);
    // The threshold significand is 2^64 - 2^10, so with unbiased exponent 1023 it equals 2^1024 -
    // 2^970, halfway between DBL_MAX = 2^1024 - 2^971 and 2^1024; DBL_MAX's last bit is odd, so
    // the tie rounds up and overflows, while one unit lower rounds down to DBL_MAX.
    const Extended justBelow = Extended::fromBits(16383 + 1023, 0xFFFFFFFFFFFFFBFFu);
    EXPECT_THROW(threshold.toDouble(), calc::EOverflow);
    EXPECT_THROW((-threshold).toDouble(), calc::EOverflow);
    EXPECT_EQ(justBelow.toDouble(), std::numeric_limits<double>::max());
    // Exponent field 1 is 2^-16382, far below the smallest double subnormal 2^-1074, so the store
    // gives zero without throwing.
    EXPECT_EQ(Extended::fromBits(1, Extended::kIntegerBit).toDouble(), 0.0); // far below the double range
}

TEST(ExtendedBoundaries, DefaultModeRaisesTheMessagesOfEachFailure)
{
    // A default-constructed Extended is zero, as the format rows also show.
    const Extended one = Extended::fromInt64(1), zero;
    const Extended largest = Extended::fromBits(0x7FFE, ~std::uint64_t{0});
    // Caught by the class itself and by its bases.
    EXPECT_TRUE(test_rows::Raises<calc::EZeroDivide>([&] { (void)(one / zero); }, "EZeroDivide",
                                                     "Floating point division by zero"));
    // The catch type differs from the class that must be reported: EMathError catches EInvalidOp
    // here and EExternal catches EOverflow below.
    EXPECT_TRUE(test_rows::Raises<calc::EMathError>([&] { (void)(zero / zero); }, "EInvalidOp",
                                                    "Invalid floating point operation"));
    // largest + largest is about 2^16385, past the largest finite extended value.
    EXPECT_TRUE(test_rows::Raises<calc::EExternal>([&] { (void)(largest + largest); }, "EOverflow",
                                                   "Floating point overflow"));
}
