// Code page 936 through iconv, for the shells on systems with a C library
// that has it.
#include "CodePage936.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>

namespace {

class Converter {
public:
    Converter(const char* to, const char* from) : handle_(iconv_open(to, from)) {}
    ~Converter()
    {
        if (valid())
            iconv_close(handle_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool valid() const { return handle_ != reinterpret_cast<iconv_t>(-1); }

    // Converts every character it can; one it cannot is replaced by "?",
    // skipping as many bytes as unitLength says the character has.
    template <class UnitLength>
    std::string convert(std::string_view input, UnitLength unitLength)
    {
        std::string output;
        if (!valid())
            return output;
        char* in = const_cast<char*>(input.data());
        std::size_t inLeft = input.size();
        char buffer[256];
        while (inLeft > 0) {
            char* out = buffer;
            std::size_t outLeft = sizeof buffer;
            const std::size_t result = iconv(handle_, &in, &inLeft, &out, &outLeft);
            output.append(buffer, static_cast<std::size_t>(out - buffer));
            if (result == static_cast<std::size_t>(-1) && errno != E2BIG) {
                output.push_back('?');
                const std::size_t skip = std::min(unitLength(static_cast<unsigned char>(*in)), inLeft);
                in += skip;
                inLeft -= skip;
            }
        }
        return output;
    }

private:
    iconv_t handle_;
};

// The bytes of the UTF-8 character that starts with lead.
std::size_t utf8Length(unsigned char lead)
{
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

} // namespace

std::string ToCodePage936(std::string_view utf8)
{
    Converter converter("CP936", "UTF-8");
    return converter.convert(utf8, utf8Length);
}

std::string FromCodePage936(std::string_view bytes)
{
    Converter converter("UTF-8", "CP936");
    return converter.convert(bytes, [](unsigned char) { return std::size_t{1}; });
}
