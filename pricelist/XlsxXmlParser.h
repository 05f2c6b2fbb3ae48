#pragma once
// One XML part of a workbook, inflated and parsed in pieces with expat.
// Documents with a DTD are refused: a workbook never needs one, and entity
// declarations are how XML bombs and external fetches get in.
#include <cstddef>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

namespace pricelist {

class XlsxArchive;

// A namespace-qualified name as expat reports it: "uri\x01local" or "local".
// Without namespace processing the uri is empty and a prefix is dropped.
struct XmlName {
    std::string_view uri;
    std::string_view local;

    static XmlName split(const char* qualified, char separator);
};

class XmlHandler {
public:
    virtual ~XmlHandler() = default;
    // `attributes` alternate names and values, ending with a null pointer.
    virtual void startElement(const XmlName& name, const char** attributes) = 0;
    virtual void endElement(const XmlName& name) = 0;
    virtual void characters(std::string_view text) = 0;
};

// The value of the attribute without a namespace called `local`, or null.
const char* XmlAttribute(const char** attributes, std::string_view local);
// The same for an attribute in the relationships namespace (r:id).
const char* XmlRelationshipAttribute(const char** attributes, std::string_view local);

// The spreadsheet elements' namespace, transitional or strict.
bool IsSpreadsheetNamespace(std::string_view uri);
bool IsPackageRelationshipsNamespace(std::string_view uri);

class XlsxXmlParser {
public:
    // Opens `member` in `archive`; the handler's exceptions leave through
    // feed(). Without `namespaces` elements are known by their local names,
    // which spares resolving a long URI for each of a worksheet's cells.
    // With `readAhead` the part is inflated on a thread of its own, a few
    // pieces ahead of the parsing, and the archive is not to be touched
    // until the parser is gone.
    XlsxXmlParser(XlsxArchive& archive, const std::string& member, XmlHandler& handler, bool namespaces = true,
                  bool readAhead = false);
    ~XlsxXmlParser();
    XlsxXmlParser(const XlsxXmlParser&) = delete;
    XlsxXmlParser& operator=(const XlsxXmlParser&) = delete;

    // Parses the next piece; false once the whole part has been parsed.
    bool feed();
    void parseAll()
    {
        while (feed()) {
        }
    }
    // How much of the part has been parsed, 0 to 1.
    double progress() const { return progress_; }

private:
    [[noreturn]] void refuse(const std::string& what) const;
    static void onStart(void* self, const char* name, const char** attributes);
    static void onEnd(void* self, const char* name);
    static void onText(void* self, const char* text, int length);
    static void onDoctype(void* self, const char*, const char*, const char*, int);
    static void onEntity(void* self, const char*, int, const char*, int, const char*, const char*, const char*,
                         const char*);
    void stop(std::exception_ptr error);

    struct Inflating;

    XlsxArchive& archive_;
    std::string member_;
    XmlHandler& handler_;
    char separator_;
    void* parser_;
    std::exception_ptr error_;
    unsigned depth_ = 0;
    bool done_ = false;
    double progress_ = 0;
    std::unique_ptr<Inflating> inflating_;
};

} // namespace pricelist
