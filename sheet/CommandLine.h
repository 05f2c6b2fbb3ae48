#pragma once
// pricecalc-sheet's command line, parsed into a job: `[options] INPUT -o
// OUTPUT`, every option as `--name VALUE` or `--name=VALUE`.
#include "PriceListJob.h"

#include <string>
#include <vector>

struct SheetCommand {
    enum Action { Price, Help, Version, Refused } action = Price;
    std::string input;
    std::string output;
    pricelist::JobOptions options;
    bool decimalSeparatorGiven = false; // else the caller puts the user's regional setting in
    std::string error;                  // for Refused
};

// `arguments` without the program's name, in UTF-8.
SheetCommand ParseSheetCommand(const std::vector<std::string>& arguments);
