/*
 * Tells whether a field holds one of the twelve letters, by a linear scan of kLetterFields.
 */
#include "EntryTable.h"

#include <algorithm>

namespace form {

bool IsEntryField(Field field)
{
    return std::any_of(kLetterFields.begin(), kLetterFields.end(),
                       [field](const auto& row) { return row.second == field; });
}

} // namespace form
