#include "PriceFormulas.h"

namespace calc {
namespace {

constexpr Extended kOne = Extended::fromInt64(1);
constexpr ExtendedDivisor kHundred{Extended::fromInt64(100)};
constexpr ExtendedDivisor kThousand{Extended::fromInt64(1000)};

} // namespace

double StoreInput(Letter letter, Extended value)
{
    switch (letter) {
    case Letter::B:
    case Letter::C:
    case Letter::F:
    case Letter::K:
    case Letter::L:
        value = value / kHundred;
        break;
    case Letter::J:
        value = value / kThousand;
        break;
    default:
        break;
    }
    return value.toDouble();
}

PriceEvaluation::PriceEvaluation(const PriceInputs& inputs)
{
    for (std::size_t i = 0; i < kLetterCount; ++i)
        x_[i] = Extended::fromDouble(inputs.values[i]);
}

// N = (1 - B' / (1 + C')) * A * D * E * (F' + 1) + G, one rounding per step.
const Extended& PriceEvaluation::numerator()
{
    if (!numerator_) {
        const auto& [A, B, C, D, E, F, G, H, I, J, K, L] = x_;
        const Extended s1 = kOne + C;
        const Extended s2 = B / s1;
        const Extended s3 = kOne - s2;
        const Extended s4 = s3 * A;
        const Extended s5 = s4 * D;
        const Extended s6 = s5 * E;
        const Extended s7 = F + kOne;
        const Extended s8 = s6 * s7;
        numerator_ = s8 + G;
    }
    return *numerator_;
}

// t1 = D * E
const Extended& PriceEvaluation::cartons()
{
    if (!cartons_)
        cartons_ = x_[static_cast<std::size_t>(Letter::D)] * x_[static_cast<std::size_t>(Letter::E)];
    return *cartons_;
}

Extended PriceEvaluation::fob()
{
    const Extended& n = numerator();
    const Extended t2 = cartons() * x_[static_cast<std::size_t>(Letter::H)];
    return n / t2;
}

const Extended& PriceEvaluation::cfrPrice()
{
    if (!cfr_) {
        const auto& [A, B, C, D, E, F, G, H, I, J, K, L] = x_;
        const Extended u = kOne + L;
        const Extended v = numerator() / H;
        const Extended w = v + I;
        const Extended x = u * w;
        cfr_ = x / cartons();
    }
    return *cfr_;
}

Extended PriceEvaluation::cfr() { return cfrPrice(); }

Extended PriceEvaluation::cfi()
{
    const auto& [A, B, C, D, E, F, G, H, I, J, K, L] = x_;
    const Extended r = Extended::fromDouble(cfrPrice().toDouble());
    const Extended y = kOne + K;
    const Extended z = y * J;
    const Extended q = kOne - z;
    return r / q;
}

Extended EvaluateFob(const PriceInputs& inputs) { return PriceEvaluation(inputs).fob(); }
Extended EvaluateCfr(const PriceInputs& inputs) { return PriceEvaluation(inputs).cfr(); }
Extended EvaluateCfi(const PriceInputs& inputs) { return PriceEvaluation(inputs).cfi(); }

} // namespace calc
