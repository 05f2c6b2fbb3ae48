#include "XlsxXmlParser.h"

#include "Sheet.h"
#include "XlsxArchive.h"
#include "XlsxTexts.h"

#include <expat.h>

#include <cstring>

namespace pricelist {

namespace {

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
        if (attributes[0][0] == local[0] && attributes[0] == local)
            return attributes[1];
    }
    return nullptr;
}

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

XlsxXmlParser::XlsxXmlParser(XlsxArchive& archive, const std::string& member, XmlHandler& handler, bool namespaces)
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
    XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
    try {
        archive_.open(member_);
    } catch (...) {
        XML_ParserFree(parser);
        throw;
    }
}

XlsxXmlParser::~XlsxXmlParser()
{
    XML_ParserFree(parserOf(parser_));
}

void XlsxXmlParser::refuse(const std::string& what) const
{
    throw SheetError(archive_.name(), 0, 0, member_ + "：" + what);
}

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

bool XlsxXmlParser::feed()
{
    if (done_)
        return false;
    XML_Parser parser = parserOf(parser_);
    void* buffer = XML_GetBuffer(parser, static_cast<int>(kPieceBytes));
    if (!buffer)
        throw std::bad_alloc();
    const std::size_t got = archive_.read(static_cast<char*>(buffer), kPieceBytes);
    const bool last = got == 0;
    if (XML_ParseBuffer(parser, static_cast<int>(got), last ? XML_TRUE : XML_FALSE) != XML_STATUS_OK) {
        if (error_)
            std::rethrow_exception(error_);
        refuse(xlsxtexts::MalformedXml(XML_GetCurrentLineNumber(parser), XML_GetCurrentColumnNumber(parser) + 1,
                                       XML_ErrorString(XML_GetErrorCode(parser))));
    }
    done_ = last;
    return !done_;
}

} // namespace pricelist
