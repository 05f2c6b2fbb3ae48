#pragma once
// pricecalc-sheet from its arguments to its exit code, over what each
// platform's main hands it.
#include "NumberFormatSettings.h"

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

// Exit codes: every row priced; the output written but some rows failed;
// nothing written.
inline constexpr int kExitPriced = 0;
inline constexpr int kExitSomeFailed = 1;
inline constexpr int kExitNothingWritten = 2;

struct SheetConsole {
    std::FILE* out = stdout;
    std::FILE* err = stderr;
    bool terminal = false;                   // err is a terminal: progress is shown on it
    calc::NumberFormatSettings regional;     // the user's regional setting
    const std::atomic<bool>* stop = nullptr; // set by Ctrl+C and the like
};

// `arguments` in UTF-8, without the program's name.
int RunSheetProgram(const std::vector<std::string>& arguments, const SheetConsole& console);
