// zlib, minizip, expat and libxlsxwriter as a price list uses them, on each
// target they are built for: writes a workbook, reads its first sheet's XML
// back, and checks that every number comes back as the very same double.
// DBL_MAX comes back as infinity and 0.1 as another double unless
// libxlsxwriter writes the shortest exact digits.
#include <expat.h>
#include <minizip/unzip.h>
#include <xlsxwriter.h>

#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#include <minizip/iowin32.h>
#endif

namespace {

// These values sit at the edges of what text must carry: the largest finite double, decimals with
// no exact binary form, a negative number, and one far below DBL_MIN in magnitude. Each goes into
// its own row of column A, and read() must return them in this order.
const double values[] = {DBL_MAX, 0.1, 0.58, 12.18803303, -DBL_MIN, 4.9406564584124654e-324};

// This is the parser state the three expat callbacks share through the user data pointer. inValue
// is true only inside a v element, text gathers that element's characters, and values gets one
// string per v in document order.
struct Collected {
    bool inValue = false;
    std::string text;
    std::vector<std::string> values;
};

void XMLCALL start(void* data, const XML_Char* name, const XML_Char**)
{
    auto* collected = static_cast<Collected*>(data);
    if (std::strcmp(name, "v") == 0) {
        collected->inValue = true;
        collected->text.clear();
    }
}

void XMLCALL end(void* data, const XML_Char* name)
{
    auto* collected = static_cast<Collected*>(data);
    if (std::strcmp(name, "v") == 0) {
        collected->inValue = false;
        collected->values.push_back(collected->text);
    }
}

void XMLCALL characters(void* data, const XML_Char* text, int length)
{
    auto* collected = static_cast<Collected*>(data);
    // Expat may hand one element's text over in several pieces, so the pieces are appended. Text
    // in any other element is dropped.
    if (collected->inValue)
        collected->text.append(text, static_cast<std::size_t>(length));
}

bool write(const std::string& path)
{
    lxw_workbook* workbook = workbook_new(path.c_str());
    if (!workbook)
        return false;
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    lxw_row_t row = 0;
    for (double value : values)
        worksheet_write_number(sheet, row++, 0, value, nullptr);
    // Only the close is checked, because that is where libxlsxwriter writes the file, so a bad
    // path or a failed write shows up here.
    return workbook_close(workbook) == LXW_NO_ERROR;
}

unzFile open(const std::string& path)
{
#ifdef _WIN32
    // The wide file functions, so that a Chinese file name opens.
    std::wstring wide(MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, nullptr, 0), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, wide.data(), static_cast<int>(wide.size()));
    zlib_filefunc64_def functions;
    fill_win32_filefunc64W(&functions);
    return unzOpen2_64(wide.c_str(), &functions);
#else
    return unzOpen64(path.c_str());
#endif
}

bool read(const std::string& path, Collected& collected)
{
    unzFile zip = open(path);
    if (!zip)
        return false;
    // Both steps must succeed before any byte is read. After that, ok gates every later stage,
    // while the cleanup below runs either way.
    bool ok = unzLocateFile(zip, "xl/worksheets/sheet1.xml", 0) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK;
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &collected);
    XML_SetElementHandler(parser, start, end);
    XML_SetCharacterDataHandler(parser, characters);
    char buffer[4096];
    int got = 0;
    while (ok && (got = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0)
        ok = XML_Parse(parser, buffer, got, XML_FALSE) == XML_STATUS_OK;
    // The final call with isFinal set makes expat report a document cut short, which the chunked
    // calls alone would accept. A negative got, a read error, also fails here.
    ok = ok && got == 0 && XML_Parse(parser, nullptr, 0, XML_TRUE) == XML_STATUS_OK;
    XML_ParserFree(parser);
    unzCloseCurrentFile(zip);
    unzClose(zip);
    return ok;
}

} // namespace

int probe(const std::string& path)
{
    if (!write(path)) {
        std::fprintf(stderr, "%s: libxlsxwriter could not write it\n", path.c_str());
        return 1;
    }
    Collected collected;
    if (!read(path, collected)) {
        std::fprintf(stderr, "%s: minizip and expat could not read its first sheet back\n", path.c_str());
        return 1;
    }
    const std::size_t count = sizeof values / sizeof values[0];
    if (collected.values.size() != count) {
        std::fprintf(stderr, "%s: %zu numbers read back, %zu written\n", path.c_str(), collected.values.size(), count);
        return 1;
    }
    int failures = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double back = std::strtod(collected.values[i].c_str(), nullptr);
        // Bytes are compared rather than values, so any differing bit fails, including a zero of
        // the other sign that == would pass.
        const bool same = std::memcmp(&back, &values[i], sizeof back) == 0;
        std::printf("%-24.17g %-24s %s\n", values[i], collected.values[i].c_str(), same ? "same" : "DIFFERENT");
        failures += same ? 0 : 1;
    }
    std::printf("zlib %s, expat %s, libxlsxwriter %s\n", zlibVersion(), XML_ExpatVersion(), LXW_VERSION);
    return failures == 0 ? 0 : 1;
}

#ifdef _WIN32
// The wide arguments, handed on in UTF-8 as libxlsxwriter takes file names.
int wmain(int argc, wchar_t** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: probe WORKBOOK.xlsx\n");
        return 2;
    }
    std::string path(WideCharToMultiByte(CP_UTF8, 0, argv[1], -1, nullptr, 0, nullptr, nullptr), '\0');
    WideCharToMultiByte(CP_UTF8, 0, argv[1], -1, path.data(), static_cast<int>(path.size()), nullptr, nullptr);
    // The converted length counted the terminating null, which std::string supplies itself, so
    // that extra character is dropped.
    path.pop_back();
    return probe(path);
}
#else
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s WORKBOOK.xlsx\n", argv[0]);
        return 2;
    }
    return probe(argv[1]);
}
#endif
