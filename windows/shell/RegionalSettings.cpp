#include "windows/shell/RegionalSettings.h"

#include <windows.h>

#include <string>

namespace {

// The ANSI form on purpose: the one-byte rule counts the item's bytes in
// the system code page. Empty when the item cannot be read.
std::string localeItem(LCTYPE item, bool& read)
{
    char text[16] = {};
    read = GetLocaleInfoA(GetThreadLocale(), item, text, sizeof text) > 0;
    return text;
}

} // namespace

calc::NumberFormatSettings ReadRegionalSettings()
{
    bool decimalRead = false, thousandRead = false;
    const std::string decimal = localeItem(LOCALE_SDECIMAL, decimalRead);
    const std::string thousand = localeItem(LOCALE_STHOUSAND, thousandRead);
    return calc::NumberFormatSettingsFromItems(decimalRead ? decimal.c_str() : nullptr,
                                               thousandRead ? thousand.c_str() : nullptr);
}

calc::NumberFormatSettings ReloadRegionalSettings()
{
    SetThreadLocale(LOCALE_USER_DEFAULT);
    return ReadRegionalSettings();
}
