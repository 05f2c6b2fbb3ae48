#include "PriceFormulas.h"

namespace calc {
namespace {

constexpr Extended kOne = Extended::fromInt64(1);
constexpr ExtendedDivisor kHundred{Extended::fromInt64(100)};
constexpr ExtendedDivisor kThousand{Extended::fromInt64(1000)};

struct Operands {
    explicit Operands(const PriceInputs& in)
        : A(x(in, Letter::A)), B(x(in, Letter::B)), C(x(in, Letter::C)), D(x(in, Letter::D)),
          E(x(in, Letter::E)), F(x(in, Letter::F)), G(x(in, Letter::G)), H(x(in, Letter::H)),
          I(x(in, Letter::I)), J(x(in, Letter::J)), K(x(in, Letter::K)), L(x(in, Letter::L))
    {
    }
    static Extended x(const PriceInputs& in, Letter letter) { return Extended::fromDouble(in[letter]); }

    Extended A, B, C, D, E, F, G, H, I, J, K, L;
};

// N = (1 - B' / (1 + C')) * A * D * E * (F' + 1) + G, one rounding per step.
Extended commonNumerator(const Operands& in)
{
    const Extended s1 = kOne + in.C;
    const Extended s2 = in.B / s1;
    const Extended s3 = kOne - s2;
    const Extended s4 = s3 * in.A;
    const Extended s5 = s4 * in.D;
    const Extended s6 = s5 * in.E;
    const Extended s7 = in.F + kOne;
    const Extended s8 = s6 * s7;
    return s8 + in.G;
}

Extended cfr(const Operands& in)
{
    const Extended u = kOne + in.L;
    const Extended n = commonNumerator(in);
    const Extended v = n / in.H;
    const Extended w = v + in.I;
    const Extended x = u * w;
    const Extended t1 = in.D * in.E;
    return x / t1;
}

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

Extended EvaluateFob(const PriceInputs& inputs)
{
    const Operands in(inputs);
    const Extended n = commonNumerator(in);
    const Extended t1 = in.D * in.E;
    const Extended t2 = t1 * in.H;
    return n / t2;
}

Extended EvaluateCfr(const PriceInputs& inputs) { return cfr(Operands(inputs)); }

Extended EvaluateCfi(const PriceInputs& inputs)
{
    const Operands in(inputs);
    const Extended r = Extended::fromDouble(cfr(in).toDouble());
    const Extended y = kOne + in.K;
    const Extended z = y * in.J;
    const Extended q = kOne - z;
    return r / q;
}

} // namespace calc
