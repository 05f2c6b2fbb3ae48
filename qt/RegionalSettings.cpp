/*
 * Reads LC_NUMERIC's radix and thousands separators from a locale built from the environment, and
 * keeps the defaults when that locale cannot be made.
 */
#include "qt/RegionalSettings.h"

#include <langinfo.h>
#include <locale.h>

calc::NumberFormatSettings NumberFormatSettingsFromEnvironment()
{
    calc::NumberFormatSettings loaded;
    if (locale_t locale = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0))) {
        loaded = calc::NumberFormatSettingsFromItems(nl_langinfo_l(RADIXCHAR, locale), nl_langinfo_l(THOUSEP, locale));
        freelocale(locale);
    }
    return loaded;
}
