#include "NumberFormatSettings.h"

#include <cstring>
#include <langinfo.h>
#include <locale.h>

namespace calc {

char SeparatorFromLocaleItem(const char* item, char fallback)
{
    if (item == nullptr || std::strlen(item) > 1)
        return fallback;
    return item[0];
}

NumberFormatSettings NumberFormatSettingsFromEnvironment()
{
    NumberFormatSettings loaded;
    if (locale_t locale = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0))) {
        loaded.decimalSeparator = SeparatorFromLocaleItem(nl_langinfo_l(RADIXCHAR, locale), '.');
        loaded.thousandSeparator = SeparatorFromLocaleItem(nl_langinfo_l(THOUSEP, locale), ',');
        freelocale(locale);
    }
    return loaded;
}

NumberFormatSettings& numberFormatSettings()
{
    static constinit NumberFormatSettings process;
    return process;
}

void LoadNumberFormatSettings() { numberFormatSettings() = NumberFormatSettingsFromEnvironment(); }

} // namespace calc
