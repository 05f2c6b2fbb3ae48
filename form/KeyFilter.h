#pragma once
// The entries' key filter: which typed characters an entry takes.
namespace form {

inline constexpr char32_t kBackspace = 8;

// Backspace, the full stop, the locale's decimal separator and the ASCII
// digits 0 to 9 pass. The full stop passes under every locale, so a number
// typed with it is refused on OK with a message that quotes it, never
// silently misread; full-width digits from an input method do not pass,
// since the conversion refuses them.
bool PassesKeyFilter(char32_t typed, char decimalSeparator);

} // namespace form
