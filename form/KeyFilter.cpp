/*
 * Decides which typed characters the entries accept.
 */
#include "KeyFilter.h"

namespace form {

bool PassesKeyFilter(char32_t typed, char decimalSeparator)
{
    // Via unsigned char, so a byte above 127 becomes code point 128 to 255, not a sign-extended
    // value.
    const auto separator = static_cast<char32_t>(static_cast<unsigned char>(decimalSeparator));
    return typed == kBackspace || typed == U'.' || (decimalSeparator != '\0' && typed == separator)
           || (typed >= U'0' && typed <= U'9');
}

} // namespace form
