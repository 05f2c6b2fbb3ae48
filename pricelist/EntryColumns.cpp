/*
 * Matches sheet headers to the calculator's entries and decides where each entry's text comes
 * from. Captions are loaded once from the generated label table through the layout's letter
 * fields, then checked and split into the full label and the label without its "(A)".
 * EntryOfHeader compares a trimmed header with both forms, or reads it as the bare letter.
 * MapEntryColumns builds on EntryColumnsOfHeader and picks, for each entry, a single column, a
 * shipment-wide value or the window's preset. It collects every conflict before throwing one
 * EntryColumnsError, whose messages name columns through ColumnName.
 */
#include "EntryColumns.h"

#include "EntryCaptionsTable.h"
#include "EntryTable.h"
#include "PriceListTexts.h"

#include <cstdlib>
#include <cstdio>

namespace pricelist {

namespace {

// Both arrays are indexed by the letter's numeric value. The bare captions are views into the full
// ones, which point into the generated table.
struct Captions {
    std::array<std::string_view, calc::kLetterCount> full;
    std::array<std::string_view, calc::kLetterCount> bare;
};

// The layout is part of the build: a label missing from it, or one without
// its "(A)", is the builder's fault and stops the program.
[[noreturn]] void LayoutFault(const char* what, std::string_view field)
{
    // The view is not null-terminated, so it is printed with an explicit length.
    std::fprintf(stderr, "pricelist: the calculator window's layout %s %.*s\n", what, static_cast<int>(field.size()),
                 field.data());
    std::abort();
}

Captions LoadCaptions()
{
    Captions captions;
    for (const auto& [letter, field] : form::kLetterFields) {
        const std::string_view name = form::FieldName(field);
        std::string_view caption;
        // If two table rows name the same field, the later caption is kept.
        for (std::size_t i = 0; i < kFieldCaptionCount; ++i)
            if (kFieldCaptions[i].field == name)
                caption = kFieldCaptions[i].caption;
        // An empty caption counts as missing, so a label with empty text stops the program too.
        if (caption.empty())
            LayoutFault("has no label for", name);
        const char suffix[] = {'(', LetterChar(letter), ')'};
        const std::string_view letterSuffix(suffix, sizeof suffix);
        // The caption must be longer than its suffix. "(A)" alone would leave an empty bare
        // caption, which a blank header, trimmed to nothing, would then match.
        if (caption.size() <= letterSuffix.size() || caption.substr(caption.size() - letterSuffix.size()) != letterSuffix)
            LayoutFault("labels without its letter the field", name);
        const auto index = static_cast<std::size_t>(letter);
        captions.full[index] = caption;
        captions.bare[index] = caption.substr(0, caption.size() - letterSuffix.size());
    }
    return captions;
}

const Captions& TheCaptions()
{
    // Built on first use and only once, even with several threads calling, so a layout fault shows
    // at the first caption lookup.
    static const Captions captions = LoadCaptions();
    return captions;
}

std::string_view Trimmed(std::string_view text)
{
    // ASCII blanks, the no-break space and the ideographic space.
    static constexpr std::string_view kBlanks[] = {" ", "\t", "\r", "\n", "\xC2\xA0", "\xE3\x80\x80"};
    // Whole passes repeat until one removes nothing, so blanks mixed in any order all go. An
    // ideographic space, a space, "A" and a tab leave "A" after the third pass.
    for (bool trimmed = true; trimmed && !text.empty();) {
        trimmed = false;
        for (std::string_view blank : kBlanks) {
            if (text.substr(0, blank.size()) == blank) {
                text.remove_prefix(blank.size());
                trimmed = true;
            }
            if (text.size() >= blank.size() && text.substr(text.size() - blank.size()) == blank) {
                text.remove_suffix(blank.size());
                trimmed = true;
            }
        }
    }
    return text;
}

} // namespace

// Letters count up from 'A' in the enum's order, so letter 0 is 'A'.
char LetterChar(calc::Letter letter) { return static_cast<char>('A' + static_cast<int>(letter)); }

std::optional<calc::Letter> LetterFromChar(char letter)
{
    // Only upper-case letters within the entries' range give a letter; lower case and any byte
    // above 0x7F give none.
    if (letter < 'A' || letter >= static_cast<char>('A' + calc::kLetterCount))
        return std::nullopt;
    return static_cast<calc::Letter>(letter - 'A');
}

std::string_view EntryCaption(calc::Letter letter) { return TheCaptions().full[static_cast<std::size_t>(letter)]; }

std::string_view EntryCaptionWithoutLetter(calc::Letter letter)
{
    return TheCaptions().bare[static_cast<std::size_t>(letter)];
}

std::optional<calc::Letter> EntryOfHeader(std::string_view header)
{
    const std::string_view text = Trimmed(header);
    // A one-character header is only ever read as a letter and never compared with captions, so
    // "a" names no entry.
    if (text.size() == 1)
        return LetterFromChar(text[0]);
    const Captions& captions = TheCaptions();
    for (std::size_t i = 0; i < calc::kLetterCount; ++i)
        if (text == captions.full[i] || text == captions.bare[i])
            return static_cast<calc::Letter>(i);
    return std::nullopt;
}

std::string ColumnName(std::uint32_t column)
{
    std::string name;
    // Bijective base 26, taking the last letter from (n-1)%26 at each step. Column 27 gives n=28,
    // which yields 'B', then n=1, which yields 'A', so "AB". The 64-bit counter keeps column+1
    // from wrapping at the largest index.
    for (std::uint64_t n = std::uint64_t{column} + 1; n > 0; n = (n - 1) / 26)
        name.insert(name.begin(), static_cast<char>('A' + (n - 1) % 26));
    return name;
}

EntryColumnsError::EntryColumnsError(std::vector<std::string> problems)
    : std::runtime_error([&] {
          std::string joined;
          for (const std::string& problem : problems)
              joined += (joined.empty() ? "" : "\n") + problem;
          return joined;
      }()),
      problems_(std::move(problems))
{
}

std::array<std::vector<std::uint32_t>, calc::kLetterCount> EntryColumnsOfHeader(const SheetRow& header)
{
    std::array<std::vector<std::uint32_t>, calc::kLetterCount> columns;
    // Indices ascend, so each entry's list holds its columns from left to right.
    for (std::uint32_t i = 0; i < header.cells.size(); ++i)
        if (const auto letter = EntryOfHeader(header.cells[i].entryText))
            columns[static_cast<std::size_t>(*letter)].push_back(i);
    return columns;
}

std::optional<std::string_view> EntryPreset(calc::Letter letter)
{
    // Finds the preset whose field is the letter's field; a letter whose field has no preset gets
    // none.
    for (const auto& [field, text] : form::kPresets)
        for (const auto& [presetLetter, presetField] : form::kLetterFields)
            if (presetField == field && presetLetter == letter)
                return text;
    return std::nullopt;
}

EntrySources MapEntryColumns(const SheetRow& header, const EntryValues& values)
{
    const auto columns = EntryColumnsOfHeader(header);

    EntrySources sources;
    std::vector<std::string> problems;
    for (std::size_t i = 0; i < calc::kLetterCount; ++i) {
        const auto letter = static_cast<calc::Letter>(i);
        const std::string_view caption = EntryCaption(letter);
        // The checks run in this order. Two columns are reported even when a value is also given,
        // and only the first two matching columns are named.
        if (columns[i].size() > 1) {
            problems.push_back(
                texts::EntryInTwoColumns(caption, ColumnName(columns[i][0]), ColumnName(columns[i][1])));
        } else if (columns[i].size() == 1 && values[i]) {
            problems.push_back(texts::EntryInColumnAndValue(caption, ColumnName(columns[i][0]), LetterChar(letter)));
        } else if (columns[i].size() == 1) {
            sources.column[i] = columns[i][0];
        } else if (values[i]) {
            sources.value[i] = *values[i];
        } else if (const auto preset = EntryPreset(letter)) {
            sources.value[i] = std::string(*preset);
        } else {
            problems.push_back(texts::EntryWithoutSource(caption, LetterChar(letter)));
        }
    }
    // Every entry is checked before the throw, so all missing or doubled entries are reported
    // together.
    if (!problems.empty())
        throw EntryColumnsError(std::move(problems));
    return sources;
}

} // namespace pricelist
