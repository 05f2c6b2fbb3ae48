/*
 * Converts text between QString and code page 936 bytes with iconv, through a small wrapper that
 * owns one iconv descriptor and closes it when it goes out of scope. Each direction opens its own
 * converter, feeds it the whole input in one call to convert, and puts "?" in place of each unit
 * iconv refuses. The encode direction hands iconv the text as UCS-4LE. The decode direction asks
 * iconv for UTF-8 and builds the QString from that.
 */
#include "CodePage936.h"

#include <QList>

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

    // iconv_open returns (iconv_t)-1 when it cannot convert between the two encodings; convert
    // then yields an empty result.
    bool valid() const { return handle_ != reinterpret_cast<iconv_t>(-1); }

    // Converts every character it can; one it cannot is replaced.
    QByteArray convert(const QByteArray& input, std::size_t unitBytes, const QByteArray& replacement)
    {
        QByteArray output;
        if (!valid())
            return output;
        char* in = const_cast<char*>(input.constData());
        std::size_t inLeft = static_cast<std::size_t>(input.size());
        char buffer[256];
        while (inLeft > 0) {
            char* out = buffer;
            std::size_t outLeft = sizeof buffer;
            const std::size_t result = iconv(handle_, &in, &inLeft, &out, &outLeft);
            output.append(buffer, static_cast<qsizetype>(out - buffer));
            // E2BIG only means the 256-byte buffer filled, so the loop goes on with the output
            // appended so far. Any other error puts the replacement in and skips unitBytes of
            // input, capped at what remains, so a truncated sequence at the end cannot move the
            // pointer past the input.
            if (result == static_cast<std::size_t>(-1) && errno != E2BIG) {
                output.append(replacement);
                const std::size_t skip = std::min(unitBytes, inLeft);
                in += skip;
                inLeft -= skip;
            }
        }
        return output;
    }

private:
    iconv_t handle_;
};

} // namespace

QByteArray ToCodePage936(const QString& text)
{
    // UCS-4 keeps one unit per character, so a character iconv refuses is
    // skipped whole.
    const QList<uint> units = text.toUcs4();
    // The input is the uints as they lie in memory, 4 bytes per character: 3 characters give 12
    // bytes, read by iconv as UCS-4LE.
    QByteArray input(reinterpret_cast<const char*>(units.constData()), units.size() * 4);
    Converter converter("CP936", "UCS-4LE");
    return converter.convert(input, 4, QByteArrayLiteral("?"));
}

QString FromCodePage936(const QByteArray& bytes)
{
    Converter converter("UTF-8", "CP936");
    return QString::fromUtf8(converter.convert(bytes, 1, QByteArrayLiteral("?")));
}
