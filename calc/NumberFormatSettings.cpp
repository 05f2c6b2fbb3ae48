/*
 * Reduces the locale's separator items to the single characters that the number conversions use.
 */
#include "NumberFormatSettings.h"

#include <cstring>

namespace calc {

char SeparatorFromLocaleItem(const char* item, char fallback)
{
    if (item == nullptr || std::strlen(item) > 1)
        return fallback;
    return item[0];
}

NumberFormatSettings NumberFormatSettingsFromItems(const char* decimalItem, const char* thousandItem)
{
    // Each item is judged alone: the decimal item falls back to '.', the thousands item to ','.
    return {SeparatorFromLocaleItem(decimalItem, '.'), SeparatorFromLocaleItem(thousandItem, ',')};
}

} // namespace calc
