#pragma once
// The three export prices as fixed sequences of rounded extended operations.
#include "Extended.h"

#include <array>
#include <cstddef>
#include <optional>

namespace calc {

// The twelve entries, in the order every step takes them.
enum class Letter : std::size_t { A, B, C, D, E, F, G, H, I, J, K, L };
inline constexpr std::size_t kLetterCount = 12;

// The scaled entries, each rounded to a double.
struct PriceInputs {
    std::array<double, kLetterCount> values{};

    double& operator[](Letter letter) { return values[static_cast<std::size_t>(letter)]; }
    double operator[](Letter letter) const { return values[static_cast<std::size_t>(letter)]; }
};

// Scales a converted entry (rates by 100, J by 1000) and rounds it to a
// double; throws EOverflow when the value does not fit a double.
double StoreInput(Letter letter, Extended value);

// The three prices of one set of inputs, evaluated in the order FOB, CFR,
// CFI with the common numerator N, the number of units D * E and the CFR
// price computed once; each gives the bits of the Evaluate function of its
// name. Construction computes N and may fail as FOB, CFR and CFI would.
class PriceEvaluation {
public:
    explicit PriceEvaluation(const PriceInputs& inputs);

    Extended fob() const;
    Extended cfr();
    Extended cfi();

private:
    const Extended& x(Letter letter) const { return x_[static_cast<std::size_t>(letter)]; }

    std::array<Extended, kLetterCount> x_;
    Extended numerator_, units_;
    std::optional<Extended> cfr_;
};

Extended EvaluateFob(const PriceInputs& inputs);
Extended EvaluateCfr(const PriceInputs& inputs);
// Divides the CFR price, rounded to a double, by 1 - (1 + K') * J'.
Extended EvaluateCfi(const PriceInputs& inputs);

} // namespace calc
