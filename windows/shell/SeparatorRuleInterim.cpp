// Built only while calc/NumberFormatSettings.cpp still reads the POSIX
// locale and so stays out of the Windows build: the core's one-byte rule,
// as declared in NumberFormatSettings.h. Goes once that file builds here.
#include "NumberFormatSettings.h"

#include <cstring>

namespace calc {

char SeparatorFromLocaleItem(const char* item, char fallback)
{
    if (item == nullptr || std::strlen(item) > 1)
        return fallback;
    return item[0];
}

} // namespace calc
