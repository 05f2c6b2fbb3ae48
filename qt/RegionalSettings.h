#pragma once
// The user's regional settings on Unix: the separators of LC_NUMERIC as the
// environment names it (LC_ALL, LC_NUMERIC, LANG), under the one-byte rule.
#include "NumberFormatSettings.h"

// Read without touching the process's global locale.
calc::NumberFormatSettings NumberFormatSettingsFromEnvironment();
