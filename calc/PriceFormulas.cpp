#include "PriceFormulas.h"

namespace calc {
namespace {

constexpr Extended kOne = Extended::fromInt64(1);
constexpr ExtendedDivisor kHundred{Extended::fromInt64(100)};
constexpr ExtendedDivisor kThousand{Extended::fromInt64(1000)};

using enum Letter;

} // namespace

double StoreInput(Letter letter, Extended value)
{
    switch (letter) {
    case B:
    case C:
    case F:
    case K:
    case L:
        value = value / kHundred;
        break;
    case J:
        value = value / kThousand;
        break;
    default:
        break;
    }
    return value.toDouble();
}

// Every price needs N and D * E, so both are computed at once; a failure in
// N is the first failure of whichever price is asked for.
PriceEvaluation::PriceEvaluation(const PriceInputs& inputs)
{
    for (std::size_t i = 0; i < kLetterCount; ++i)
        x_[i] = Extended::fromDouble(inputs.values[i]);
    // N = (1 - B' / (1 + C')) * A * D * E * (F' + 1) + G, one rounding per step.
    const Extended s1 = kOne + x(C);
    const Extended s2 = x(B) / s1;
    const Extended s3 = kOne - s2;
    const Extended s4 = s3 * x(A);
    const Extended s5 = s4 * x(D);
    const Extended s6 = s5 * x(E);
    const Extended s7 = x(F) + kOne;
    const Extended s8 = s6 * s7;
    numerator_ = s8 + x(G);
    units_ = x(D) * x(E);
}

Extended PriceEvaluation::fob() const
{
    const Extended t2 = units_ * x(H);
    return numerator_ / t2;
}

Extended PriceEvaluation::cfr()
{
    if (!cfr_) {
        const Extended u = kOne + x(L);
        const Extended v = numerator_ / x(H);
        const Extended w = v + x(I);
        const Extended product = u * w;
        cfr_ = product / units_;
    }
    return *cfr_;
}

Extended PriceEvaluation::cfi()
{
    const Extended r = Extended::fromDouble(cfr().toDouble());
    const Extended y = kOne + x(K);
    const Extended z = y * x(J);
    const Extended q = kOne - z;
    return r / q;
}

Extended EvaluateFob(const PriceInputs& inputs) { return PriceEvaluation(inputs).fob(); }
Extended EvaluateCfr(const PriceInputs& inputs) { return PriceEvaluation(inputs).cfr(); }
Extended EvaluateCfi(const PriceInputs& inputs) { return PriceEvaluation(inputs).cfi(); }

} // namespace calc
