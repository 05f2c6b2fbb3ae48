// The price formulas: the operation sequences against the same sequences on
// the x87, the storing rule and the failure table.
#include "Exceptions.h"
#include "NumberText.h"
#include "PriceFormulas.h"
#include "TestRows.h"
#include "X87Oracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using calc::Extended;
using calc::Letter;
using calc::PriceInputs;

namespace {

// Builds the inputs the way the form does: each worked-example text is read with the default
// separator and then passed through StoreInput with its letter, so the rates arrive scaled and
// rounded to double.
PriceInputs workedExample()
{
    PriceInputs in;
    for (std::size_t i = 0; i < calc::kLetterCount; ++i)
        in[static_cast<Letter>(i)] =
            calc::StoreInput(static_cast<Letter>(i), calc::NumberFromText(test_rows::kWorkedExample[i], test_rows::kDefaultFormat));
    return in;
}

#if PRICECALC_HAVE_X87_ORACLE
// The three results as the x87 computes them, kept in long double for bit comparison.
struct X87Prices {
    long double fob, cfr, cfi;
};

// The same operation sequences, each step rounded by the x87.
X87Prices x87Prices(const PriceInputs& p)
{
    // volatile keeps the compiler from folding or reassociating the steps, so each operation is
    // done and rounded separately in the order written, as EvaluateFob, EvaluateCfr and
    // EvaluateCfi are expected to do.
    volatile long double A = p[Letter::A], B = p[Letter::B], C = p[Letter::C], D = p[Letter::D], E = p[Letter::E],
                         F = p[Letter::F], G = p[Letter::G], H = p[Letter::H], I = p[Letter::I], J = p[Letter::J],
                         K = p[Letter::K], L = p[Letter::L];
    volatile long double one = 1;
    // n = (1 - B/(1+C)) * A * D * E * (F+1) + G, multiplied left to right; FOB divides n by D*E*H.
    volatile long double s1 = one + C, s2 = B / s1, s3 = one - s2, s4 = s3 * A, s5 = s4 * D, s6 = s5 * E,
                         s7 = F + one, s8 = s6 * s7, n = s8 + G;
    volatile long double t1 = D * E, t2 = t1 * H, fob = n / t2;
    // CFR reuses n and t1 = D*E from FOB: (1+L) * (n/H + I) / (D*E).
    volatile long double u = one + L, v = n / H, w = v + I, x = u * w, cfr = x / t1;
    // CFR is rounded to double before CFI divides it by 1 - (1+K)*J, so CFI starts from the double
    // CFR and not the extended one.
    volatile double r = static_cast<double>(cfr);
    volatile long double y = one + K, z = y * J, q = one - z, cfi = r / q;
    return {fob, cfr, cfi};
}
#endif

} // namespace

// The shown texts carry eight decimals; the 30 significant digits from ToDecimalDigits pin 18 of
// them, well beyond what the texts show.
TEST(PriceFormulas, WorkedExampleMatchesTheX87BitForBit)
{
    const PriceInputs in = workedExample();
    EXPECT_EQ(calc::FormatResultText(calc::EvaluateFob(in), test_rows::kDefaultFormat), "11.42891101");
    EXPECT_EQ(calc::FormatResultText(calc::EvaluateCfr(in), test_rows::kDefaultFormat), "12.08077834");
    EXPECT_EQ(calc::FormatResultText(calc::EvaluateCfi(in), test_rows::kDefaultFormat), "12.18803303");
    const calc::DecimalDigits fob = calc::ToDecimalDigits(calc::EvaluateFob(in), 30);
    EXPECT_EQ(fob.digits().substr(0, 18), "114289110056945612");
    EXPECT_EQ(calc::ToDecimalDigits(calc::EvaluateCfr(in), 30).digits().substr(0, 18), "120807783358653981");
    EXPECT_EQ(calc::ToDecimalDigits(calc::EvaluateCfi(in), 30).digits().substr(0, 18), "121880330264985857");
#if PRICECALC_HAVE_X87_ORACLE
    const X87Prices x87 = x87Prices(in);
    EXPECT_TRUE(calc::EvaluateFob(in).identicalTo(oracle::fromLongDouble(x87.fob)));
    EXPECT_TRUE(calc::EvaluateCfr(in).identicalTo(oracle::fromLongDouble(x87.cfr)));
    EXPECT_TRUE(calc::EvaluateCfi(in).identicalTo(oracle::fromLongDouble(x87.cfi)));
#endif
}

TEST(PriceFormulas, RandomEntriesMatchTheX87Sequences)
{
#if PRICECALC_HAVE_X87_ORACLE
    // The ranges keep D and E whole counts from 1 to 4999, H at least 0.1 and 1 + C at least 1, so
    // no divisor is zero; J stays below 0.06 and K below 0.6, so q = 1 - (1+K)*J stays above 0.9.
    std::mt19937_64 random(31337);
    std::uniform_real_distribution<double> price(0.01, 100000), rate(0, 60), count(1, 5000);
    for (int i = 0; i < 100'000; ++i) {
        // The doubles are assigned straight into the stored inputs, skipping text reading and
        // StoreInput.
        PriceInputs in;
        in[Letter::A] = price(random);
        in[Letter::B] = rate(random) / 100;
        in[Letter::C] = rate(random) / 100;
        in[Letter::D] = std::floor(count(random));
        in[Letter::E] = std::floor(count(random));
        in[Letter::F] = rate(random) / 100;
        in[Letter::G] = price(random);
        in[Letter::H] = rate(random) + 0.1;
        in[Letter::I] = price(random);
        in[Letter::J] = rate(random) / 1000;
        in[Letter::K] = rate(random) / 100;
        in[Letter::L] = rate(random) / 100;
        const X87Prices x87 = x87Prices(in);
        ASSERT_TRUE(calc::EvaluateFob(in).identicalTo(oracle::fromLongDouble(x87.fob))) << i;
        ASSERT_TRUE(calc::EvaluateCfr(in).identicalTo(oracle::fromLongDouble(x87.cfr))) << i;
        ASSERT_TRUE(calc::EvaluateCfi(in).identicalTo(oracle::fromLongDouble(x87.cfi))) << i;
    }
#else
    GTEST_SKIP() << "no x87 long double to compare with";
#endif
}

// A is stored as it is, while B is divided by 100 and J by 1000 in extended before rounding to
// double; 1e-400 rounds to a double zero without error, 1e400 lies beyond double and raises
// EOverflow, and 1e500 stays beyond double even after B's division by 100.
TEST(PriceFormulas, StoreInputScalesRatesAndRoundsToDouble)
{
    const Extended seventeen = Extended::fromInt64(17);
    EXPECT_EQ(calc::StoreInput(Letter::A, seventeen), 17.0);
    EXPECT_EQ(calc::StoreInput(Letter::B, seventeen), (seventeen / Extended::fromInt64(100)).toDouble());
    EXPECT_EQ(calc::StoreInput(Letter::J, Extended::fromInt64(8)), (Extended::fromInt64(8) / Extended::fromInt64(1000)).toDouble());
    EXPECT_EQ(calc::StoreInput(Letter::H, calc::NumberFromText("1e-400", test_rows::kDefaultFormat)), 0.0);
    EXPECT_THROW(calc::StoreInput(Letter::A, calc::NumberFromText("1e400", test_rows::kDefaultFormat)), calc::EOverflow);
    EXPECT_THROW(calc::StoreInput(Letter::B, calc::NumberFromText("1e500", test_rows::kDefaultFormat)), calc::EOverflow);
}

TEST(PriceFormulas, FailureTable)
{
    PriceInputs in = workedExample();
    // With C = -1, s1 = 1 + C is zero and B/s1 divides 0.17 by zero; once B is also 0 the same
    // step is 0/0, an invalid operation.
    in[Letter::C] = -1; // s1 = 0
    EXPECT_THROW(calc::EvaluateFob(in), calc::EZeroDivide);
    in[Letter::B] = 0;
    EXPECT_THROW(calc::EvaluateFob(in), calc::EInvalidOp);

    in = workedExample();
    // H = 0 makes t2 = D*E*H zero with n nonzero; with A and G also zero, s4 and every later
    // product are zero and n = 0 + 0, so FOB is 0/0.
    in[Letter::H] = 0;
    EXPECT_THROW(calc::EvaluateFob(in), calc::EZeroDivide);
    in[Letter::A] = 0;
    in[Letter::G] = 0;
    EXPECT_THROW(calc::EvaluateFob(in), calc::EInvalidOp);

    in = workedExample();
    // K = 0 and J = 1 make z = 1 and q = 0; CFR uses neither letter and still succeeds, while CFI
    // divides by zero.
    in[Letter::K] = 0;
    in[Letter::J] = 1; // q = 0
    EXPECT_NO_THROW(calc::EvaluateCfr(in));
    EXPECT_THROW(calc::EvaluateCfi(in), calc::EZeroDivide);

    in = workedExample();
    // A = 1e300 with H = 1e-10 pushes FOB and CFR past the double range but not the extended one,
    // so their texts switch to exponent form; CFI first rounds CFR to double, which overflows.
    in[Letter::A] = 1e300;
    in[Letter::H] = 1e-10;
    EXPECT_EQ(calc::FormatResultText(calc::EvaluateFob(in), test_rows::kDefaultFormat), "9.40170940170940181E309");
    EXPECT_EQ(calc::FormatResultText(calc::EvaluateCfr(in), test_rows::kDefaultFormat), "9.68376068376068385E309");
    EXPECT_THROW(calc::EvaluateCfi(in), calc::EOverflow);
}
