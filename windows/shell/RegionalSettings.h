#pragma once
// The separators of the user's regional settings, as the calculation reads
// and writes numbers with them.
#include "NumberFormatSettings.h"

// Reads LOCALE_SDECIMAL and LOCALE_STHOUSAND of the thread locale.
calc::NumberFormatSettings ReadRegionalSettings();

// After a settings change: the thread locale goes back to the user's
// default, then the separators are read again.
calc::NumberFormatSettings ReloadRegionalSettings();
