/*
 * Runs expat over one archive member a piece at a time and hands elements and text to an
 * XmlHandler. The constructor sets the callbacks, opens the member and can start an Inflating
 * thread that stays up to four 64 KiB pieces ahead. Each feed() parses one piece, taken from that
 * queue or read straight into expat's buffer. The callbacks catch everything the handler throws
 * and keep the first exception in stop(), which halts expat; feed() then rethrows it. DTDs and
 * entity declarations are refused, and elements may nest at most kMaxDepth deep.
 */
#include "XlsxXmlParser.h"

#include "Sheet.h"
#include "XlsxArchive.h"
#include "XlsxTexts.h"

#include <expat.h>

#include <cstring>

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
// An Emscripten build without pthreads has no threads, so read-ahead is compiled out and readAhead
// is ignored.
#define XLSX_INFLATE_AHEAD 0
#else
#define XLSX_INFLATE_AHEAD 1
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>
#endif

namespace pricelist {

namespace {

// split() treats only this separator as the end of a namespace URI. With ':' the part before it is
// a prefix and is dropped.
constexpr char kNamespaceSeparator = '\x01';
constexpr std::size_t kPieceBytes = 64 * 1024;
// A workbook's parts nest a dozen elements deep; expat keeps every open
// element, so a hostile part of nothing but openings would fill memory.
constexpr unsigned kMaxDepth = 256;

XML_Parser parserOf(void* parser)
{
    return static_cast<XML_Parser>(parser);
}

} // namespace

// The local name starts after the last separator: "uri\x01c" splits into "uri" and "c", and "x:c"
// with ':' into an empty uri and "c". A name without a separator is all local.
XmlName XmlName::split(const char* qualified, char separator)
{
    const char* local = qualified;
    const char* p = qualified;
    for (; *p; ++p) {
        if (*p == separator)
            local = p + 1;
    }
    const std::string_view uri =
        separator == kNamespaceSeparator && local != qualified ? std::string_view(qualified, local - 1 - qualified)
                                                               : std::string_view();
    return {uri, std::string_view(local, static_cast<std::size_t>(p - local))};
}

const char* XmlAttribute(const char** attributes, std::string_view local)
{
    for (; attributes[0]; attributes += 2) {
        // The first character is compared first, a cheap rejection for the many attributes a cell
        // carries. A namespaced attribute begins with its URI, so it never matches a bare local
        // name.
        if (attributes[0][0] == local[0] && attributes[0] == local)
            return attributes[1];
    }
    return nullptr;
}

// This only matches when the parser resolves namespaces; with ':' split gives an empty uri, so
// nothing is found.
const char* XmlRelationshipAttribute(const char** attributes, std::string_view local)
{
    for (; attributes[0]; attributes += 2) {
        const XmlName name = XmlName::split(attributes[0], kNamespaceSeparator);
        if (name.local == local && (name.uri == "http://schemas.openxmlformats.org/officeDocument/2006/relationships" ||
                                    name.uri == "http://purl.oclc.org/ooxml/officeDocument/relationships"))
            return attributes[1];
    }
    return nullptr;
}

bool IsSpreadsheetNamespace(std::string_view uri)
{
    return uri == "http://schemas.openxmlformats.org/spreadsheetml/2006/main" ||
           uri == "http://purl.oclc.org/ooxml/spreadsheetml/main";
}

bool IsPackageRelationshipsNamespace(std::string_view uri)
{
    return uri == "http://schemas.openxmlformats.org/package/2006/relationships";
}

// A producer thread fills full (bounded at kPiecesAhead), and strings handed back through emptied
// are refilled, so their buffers are reused.
struct XlsxXmlParser::Inflating {
#if XLSX_INFLATE_AHEAD
    static constexpr std::size_t kPiecesAhead = 4;

    struct Piece {
        std::string bytes;
        double progress = 0; // the archive's, once the piece was inflated
    };

    // thread is the last member, so every other member is constructed before run() starts using
    // it.
    explicit Inflating(XlsxArchive& archive) : thread([this, &archive] { run(archive); }) {}

    // stopping releases a producer that is waiting for room; one still inside archive.read
    // finishes that read before the join returns.
    ~Inflating()
    {
        {
            const std::lock_guard lock(mutex);
            stopping = true;
        }
        changed.notify_all();
        thread.join();
    }

    // Inflates until the member's end, an empty piece, has been handed on.
    void run(XlsxArchive& archive)
    {
        try {
            for (;;) {
                Piece piece;
                {
                    const std::lock_guard lock(mutex);
                    if (!emptied.empty()) {
                        piece.bytes = std::move(emptied.back());
                        emptied.pop_back();
                    }
                }
                // A recycled string keeps its capacity, so growing it to a full piece and
                // shrinking it to the bytes read costs no allocation.
                piece.bytes.resize(kPieceBytes);
                piece.bytes.resize(archive.read(piece.bytes.data(), kPieceBytes));
                piece.progress = archive.progress();
                // The empty end piece is queued like any other, so the consumer learns of the end.
                const bool end = piece.bytes.empty();
                {
                    std::unique_lock lock(mutex);
                    changed.wait(lock, [&] { return stopping || full.size() < kPiecesAhead; });
                    if (stopping)
                        return;
                    full.push_back(std::move(piece));
                }
                changed.notify_all();
                if (end)
                    return;
            }
        } catch (...) {
            {
                const std::lock_guard lock(mutex);
                failure = std::current_exception();
            }
            changed.notify_all();
        }
    }

    // The next piece in `piece`, whose bytes before go back to be filled again.
    void take(Piece& piece)
    {
        std::unique_lock lock(mutex);
        // On the first call current holds no buffer, so nothing is handed back.
        if (piece.bytes.capacity() > 0)
            emptied.push_back(std::move(piece.bytes));
        changed.wait(lock, [&] { return !full.empty() || failure; });
        if (full.empty())
            std::rethrow_exception(failure);
        piece = std::move(full.front());
        full.pop_front();
        lock.unlock();
        // Wakes a producer waiting for room in full.
        changed.notify_all();
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Piece> full;
    std::vector<std::string> emptied;
    std::exception_ptr failure;
    bool stopping = false;
    Piece current; // being parsed
    std::thread thread;
#endif
};

// Without namespaces, separator_ ':' serves split() only to drop prefixes.
XlsxXmlParser::XlsxXmlParser(XlsxArchive& archive, const std::string& member, XmlHandler& handler, bool namespaces,
                             bool readAhead)
    : archive_(archive), member_(member), handler_(handler), separator_(namespaces ? kNamespaceSeparator : ':'),
      parser_(namespaces ? XML_ParserCreateNS(nullptr, kNamespaceSeparator) : XML_ParserCreate(nullptr))
{
    if (!parser_)
        throw std::bad_alloc();
    XML_Parser parser = parserOf(parser_);
    XML_SetUserData(parser, this);
    XML_SetElementHandler(parser, &XlsxXmlParser::onStart, &XlsxXmlParser::onEnd);
    XML_SetCharacterDataHandler(parser, &XlsxXmlParser::onText);
    XML_SetStartDoctypeDeclHandler(parser, &XlsxXmlParser::onDoctype);
    XML_SetEntityDeclHandler(parser, &XlsxXmlParser::onEntity);
    // Parameter entities are never parsed, so no external DTD subset is read.
    XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
    // The destructor does not run for a half-built object, so the parser is freed here before the
    // exception goes on.
    try {
        archive_.open(member_);
#if XLSX_INFLATE_AHEAD
        if (readAhead)
            inflating_ = std::make_unique<Inflating>(archive_);
#else
        (void)readAhead;
#endif
    } catch (...) {
        XML_ParserFree(parser);
        throw;
    }
}

XlsxXmlParser::~XlsxXmlParser()
{
    // The thread is joined first, before the parser goes and before anyone else may touch the
    // archive.
    inflating_.reset();
    XML_ParserFree(parserOf(parser_));
}

void XlsxXmlParser::refuse(const std::string& what) const
{
    throw SheetError(archive_.name(), 0, 0, member_ + "：" + what);
}

// Only the first error is kept. XML_FALSE makes the stop final, so the XML_Parse call in progress
// returns an error status.
void XlsxXmlParser::stop(std::exception_ptr error)
{
    if (!error_)
        error_ = std::move(error);
    XML_StopParser(parserOf(parser_), XML_FALSE);
}

void XlsxXmlParser::onStart(void* self, const char* name, const char** attributes)
{
    auto& parser = *static_cast<XlsxXmlParser*>(self);
    try {
        // The count rises before the check, so the 257th nested opening is refused; onEnd lowers
        // it again.
        if (++parser.depth_ > kMaxDepth)
            parser.refuse(xlsxtexts::TooDeep(kMaxDepth));
        parser.handler_.startElement(XmlName::split(name, parser.separator_), attributes);
    } catch (...) {
        parser.stop(std::current_exception());
    }
}

void XlsxXmlParser::onEnd(void* self, const char* name)
{
    auto& parser = *static_cast<XlsxXmlParser*>(self);
    try {
        --parser.depth_;
        parser.handler_.endElement(XmlName::split(name, parser.separator_));
    } catch (...) {
        parser.stop(std::current_exception());
    }
}

void XlsxXmlParser::onText(void* self, const char* text, int length)
{
    auto& parser = *static_cast<XlsxXmlParser*>(self);
    try {
        parser.handler_.characters(std::string_view(text, static_cast<std::size_t>(length)));
    } catch (...) {
        parser.stop(std::current_exception());
    }
}

void XlsxXmlParser::onDoctype(void* self, const char*, const char*, const char*, int)
{
    auto& parser = *static_cast<XlsxXmlParser*>(self);
    try {
        // Any doctype is refused, even one that declares no entities.
        parser.refuse(std::string(xlsxtexts::kDoctype));
    } catch (...) {
        parser.stop(std::current_exception());
    }
}

void XlsxXmlParser::onEntity(void* self, const char*, int, const char*, int, const char*, const char*, const char*,
                             const char*)
{
    auto& parser = *static_cast<XlsxXmlParser*>(self);
    try {
        parser.refuse(std::string(xlsxtexts::kEntity));
    } catch (...) {
        parser.stop(std::current_exception());
    }
}

// A 100 KiB part takes three calls, reading 64 KiB, 36 KiB and then 0. The last call passes
// isFinal and returns false, and any later call returns false without reading.
bool XlsxXmlParser::feed()
{
    if (done_)
        return false;
    XML_Parser parser = parserOf(parser_);
    std::size_t got = 0;
    enum XML_Status status;
#if XLSX_INFLATE_AHEAD
    if (inflating_) {
        inflating_->take(inflating_->current);
        const std::string& piece = inflating_->current.bytes;
        got = piece.size();
        progress_ = inflating_->current.progress;
        status = XML_Parse(parser, piece.data(), static_cast<int>(got), got == 0 ? XML_TRUE : XML_FALSE);
    } else
#endif
    {
        // Without read-ahead, the archive inflates straight into expat's own buffer.
        void* buffer = XML_GetBuffer(parser, static_cast<int>(kPieceBytes));
        if (!buffer)
            throw std::bad_alloc();
        got = archive_.read(static_cast<char*>(buffer), kPieceBytes);
        progress_ = archive_.progress();
        status = XML_ParseBuffer(parser, static_cast<int>(got), got == 0 ? XML_TRUE : XML_FALSE);
    }
    const bool last = got == 0;
    if (status != XML_STATUS_OK) {
        // An error from a handler or a refusal takes precedence. Otherwise expat's own error is
        // reported with its line and a 1-based column.
        if (error_)
            std::rethrow_exception(error_);
        refuse(xlsxtexts::MalformedXml(XML_GetCurrentLineNumber(parser), XML_GetCurrentColumnNumber(parser) + 1,
                                       XML_ErrorString(XML_GetErrorCode(parser))));
    }
    // done_ is set only after the final piece has parsed without error.
    done_ = last;
    return !done_;
}

} // namespace pricelist
