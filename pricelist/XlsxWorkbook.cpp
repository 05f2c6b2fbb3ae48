/*
 * Locates the parts of an XLSX package that a sheet reader needs, and reads the small ones.
 * FindWorkbookParts follows the package root's relationships to the workbook part, falling back to
 * xl/workbook.xml. It lists the workbook's sheets and then uses the workbook's own relationships
 * to find the shared-strings part, the styles part and the chosen sheet's part, with
 * ResolvePartName turning each target into a zip path. ReadCellFormats and XlsxSharedStrings::read
 * each stream one part through XlsxXmlParser, using a handler that collects into plain containers.
 * Every refusal is a SheetError with row and column 0.
 */
#include "XlsxWorkbook.h"

#include "Sheet.h"
#include "XlsxArchive.h"
#include "XlsxNumberFormats.h"
#include "XlsxTexts.h"
#include "XlsxXmlParser.h"

#include <algorithm>
#include <charconv>
#include <map>

namespace pricelist {

namespace {

// One entry of a .rels part; entries whose target mode is External are never kept.
struct Relationship {
    std::string id;
    std::string type;
    std::string target;
};

// Matches a relationship type by its last path segment. For example, "a/worksheet" against
// "worksheet" has size 11 > 9, its last 9 characters match, and index 1 is '/', so it matches.
// "xworksheet" fails because no slash comes before, and "worksheet" alone fails because the size
// must be larger.
bool typeIs(std::string_view type, std::string_view kind)
{
    return type.size() > kind.size() && type.substr(type.size() - kind.size()) == kind &&
           type[type.size() - kind.size() - 1] == '/';
}

class RelationshipsHandler final : public XmlHandler {
public:
    std::vector<Relationship> relationships;

    void startElement(const XmlName& name, const char** attributes) override
    {
        if (!IsPackageRelationshipsNamespace(name.uri) || name.local != "Relationship")
            return;
        // External targets lie outside the package and cannot be opened from the archive, so they
        // are skipped.
        const char* mode = XmlAttribute(attributes, "TargetMode");
        if (mode && std::string_view(mode) == "External")
            return;
        const char* id = XmlAttribute(attributes, "Id");
        const char* type = XmlAttribute(attributes, "Type");
        const char* target = XmlAttribute(attributes, "Target");
        // An entry lacking Id, Type or Target is dropped silently rather than refused.
        if (id && type && target)
            relationships.push_back({id, type, target});
    }
    void endElement(const XmlName&) override {}
    void characters(std::string_view) override {}
};

// The relationships of `part`, from the .rels part beside it; none when it has none.
std::vector<Relationship> readRelationships(XlsxArchive& archive, std::string_view part)
{
    const std::size_t slash = part.rfind('/');
    const std::string folder(slash == std::string_view::npos ? std::string_view() : part.substr(0, slash + 1));
    const std::string file(slash == std::string_view::npos ? part : part.substr(slash + 1));
    // For example, "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels", and the empty part (the
    // package root) gives "_rels/.rels".
    const std::string relsPart = folder + "_rels/" + file + ".rels";
    // A missing .rels part means no relationships, not an error.
    if (!archive.contains(relsPart))
        return {};
    RelationshipsHandler handler;
    XlsxXmlParser(archive, relsPart, handler).parseAll();
    return std::move(handler.relationships);
}

struct SheetEntry {
    std::string name;
    std::string relationshipId;
};

class WorkbookHandler final : public XmlHandler {
public:
    std::vector<SheetEntry> sheets;

    void startElement(const XmlName& name, const char** attributes) override
    {
        if (!IsSpreadsheetNamespace(name.uri) || name.local != "sheet")
            return;
        const char* sheetName = XmlAttribute(attributes, "name");
        const char* id = XmlRelationshipAttribute(attributes, "id");
        // A sheet missing either its name or its relationship id is left out of the list.
        if (sheetName && id)
            sheets.push_back({sheetName, id});
    }
    void endElement(const XmlName&) override {}
    void characters(std::string_view) override {}
};

// Only A–Z are folded, so "Sheet1" equals "SHEET1", but non-ASCII names, including UTF-8, must
// match byte for byte.
bool sameIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// Gives the fallback on null, empty, non-digit or trailing text, or a value too large for
// unsigned. "12" gives 12, while "12a", "-1" and "" give the fallback.
unsigned parseUnsigned(const char* text, unsigned fallback)
{
    if (!text)
        return fallback;
    unsigned value = 0;
    const std::string_view view(text);
    const auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), value);
    return error == std::errc() && end == view.data() + view.size() ? value : fallback;
}

class StylesHandler final : public XmlHandler {
public:
    // Keyed by numFmtId; a later numFmt with the same id replaces an earlier one.
    std::map<unsigned, std::string> customFormats;
    // One entry per xf inside cellXfs, in document order, so an entry's position is its style
    // index.
    std::vector<unsigned> cellFormatIds;

    void startElement(const XmlName& name, const char** attributes) override
    {
        if (!IsSpreadsheetNamespace(name.uri))
            return;
        if (name.local == "numFmt") {
            const char* code = XmlAttribute(attributes, "formatCode");
            // A missing or unreadable numFmtId stores the code under id 0.
            customFormats[parseUnsigned(XmlAttribute(attributes, "numFmtId"), 0)] = code ? code : "";
        } else if (name.local == "cellXfs") {
            // xf also appears outside cellXfs, in cellStyleXfs; this flag limits collection to the
            // cell formats.
            inCellFormats_ = true;
        } else if (name.local == "xf" && inCellFormats_) {
            cellFormatIds.push_back(parseUnsigned(XmlAttribute(attributes, "numFmtId"), 0));
        }
    }
    void endElement(const XmlName& name) override
    {
        if (IsSpreadsheetNamespace(name.uri) && name.local == "cellXfs")
            inCellFormats_ = false;
    }
    void characters(std::string_view) override {}

private:
    bool inCellFormats_ = false;
};

class SharedStringsHandler final : public XmlHandler {
public:
    SharedStringsHandler(XlsxArchive& archive, const std::string& part, std::string& text,
                         std::vector<std::uint64_t>& ends)
        : archive_(archive), part_(part), text_(text), ends_(ends)
    {
    }

    // Parsed by local names, as the worksheet is: a table of a million
    // strings would otherwise spend most of its time on the namespace.
    void startElement(const XmlName& name, const char** attributes) override
    {
        if (name.local == "sst") {
            // Room for the strings the table announces, within what the limit allows.
            const std::uint64_t announced = parseUnsigned(XmlAttribute(attributes, "uniqueCount"), 0);
            // For example, uniqueCount 1,000,000 with a 67,108,864-byte limit reserves
            // min(1,000,000, 1,048,576) ends and min(8,000,000, 8,388,608) bytes. This only
            // reserves space; the limit itself is enforced in characters().
            ends_.reserve(std::min<std::uint64_t>(announced, archive_.limits().maxSharedStringBytes / 64));
            text_.reserve(std::min<std::uint64_t>(announced * 8, archive_.limits().maxSharedStringBytes / 8));
        } else if (name.local == "si")
            inItem_ = true;
        else if (name.local == "rPh")
            ++phonetic_;
        else if (name.local == "t" && inItem_ && phonetic_ == 0)
            inText_ = true;
    }
    void endElement(const XmlName& name) override
    {
        if (name.local == "si") {
            inItem_ = false;
            // ends_ holds each string's end offset in text_, so string i spans from ends_[i-1] (or
            // 0) to ends_[i]. An si without text repeats the previous offset, giving an empty
            // string, and the t runs of rich text are joined.
            ends_.push_back(text_.size());
        } else if (name.local == "rPh") {
            --phonetic_;
        } else if (name.local == "t") {
            inText_ = false;
        }
    }
    void characters(std::string_view text) override
    {
        if (!inText_)
            return;
        // The limit covers all strings together and is checked before appending, so text_ never
        // grows past it.
        if (text_.size() + text.size() > archive_.limits().maxSharedStringBytes)
            throw SheetError(archive_.name(), 0, 0,
                             part_ + "：" + xlsxtexts::SharedStringsTooLarge(archive_.limits().maxSharedStringBytes));
        text_.append(text);
    }

private:
    XlsxArchive& archive_;
    const std::string& part_;
    std::string& text_;
    std::vector<std::uint64_t>& ends_;
    bool inItem_ = false;
    bool inText_ = false;
    int phonetic_ = 0;
};

} // namespace

// A leading slash makes the target relative to the package root; otherwise it is relative to
// sourcePart's folder. For example, "xl/workbook.xml" with "worksheets/sheet1.xml" gives
// "xl/worksheets/sheet1.xml", "/xl/styles.xml" gives "xl/styles.xml", and "../a.xml" gives
// "a.xml".
std::string ResolvePartName(std::string_view sourcePart, std::string_view target)
{
    std::string path;
    if (!target.empty() && target.front() == '/') {
        target.remove_prefix(1);
    } else {
        const std::size_t slash = sourcePart.rfind('/');
        if (slash != std::string_view::npos)
            path.assign(sourcePart.substr(0, slash + 1));
    }
    std::vector<std::string> segments;
    std::string whole = path + std::string(target);
    std::size_t start = 0;
    // Using <= also handles the text after the last slash. Empty and "." segments are dropped, and
    // a ".." above the root is ignored rather than refused.
    while (start <= whole.size()) {
        std::size_t end = whole.find('/', start);
        if (end == std::string::npos)
            end = whole.size();
        const std::string segment = whole.substr(start, end - start);
        if (segment == "..") {
            if (!segments.empty())
                segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        start = end + 1;
    }
    std::string result;
    for (const std::string& segment : segments) {
        if (!result.empty())
            result += '/';
        result += segment;
    }
    return result;
}

XlsxWorkbookParts FindWorkbookParts(XlsxArchive& archive, const std::string& sheetName)
{
    std::string workbookPart;
    // The empty part name selects the root _rels/.rels.
    for (const Relationship& relationship : readRelationships(archive, "")) {
        if (typeIs(relationship.type, "officeDocument")) {
            workbookPart = ResolvePartName("", relationship.target);
            break;
        }
    }
    // Used when the root has no relationships or none of type officeDocument.
    if (workbookPart.empty())
        workbookPart = "xl/workbook.xml";
    if (!archive.contains(workbookPart))
        throw SheetError(archive.name(), 0, 0, xlsxtexts::NoWorkbookPart(workbookPart));

    WorkbookHandler workbook;
    XlsxXmlParser(archive, workbookPart, workbook).parseAll();
    const std::vector<Relationship> relationships = readRelationships(archive, workbookPart);

    XlsxWorkbookParts parts;
    for (const Relationship& relationship : relationships) {
        // If a type appears more than once, the last target wins.
        if (typeIs(relationship.type, "sharedStrings"))
            parts.sharedStringsPart = ResolvePartName(workbookPart, relationship.target);
        else if (typeIs(relationship.type, "styles"))
            parts.stylesPart = ResolvePartName(workbookPart, relationship.target);
    }
    const auto relationshipOf = [&](const SheetEntry& sheet) -> const Relationship* {
        for (const Relationship& relationship : relationships) {
            if (relationship.id == sheet.relationshipId)
                return &relationship;
        }
        return nullptr;
    };

    const SheetEntry* chosen = nullptr;
    // With no name asked for, the first sheet in workbook order whose relationship is a worksheet
    // is taken, skipping chart sheets and sheets without a relationship.
    if (sheetName.empty()) {
        for (const SheetEntry& sheet : workbook.sheets) {
            const Relationship* relationship = relationshipOf(sheet);
            if (relationship && typeIs(relationship->type, "worksheet")) {
                chosen = &sheet;
                break;
            }
        }
        if (!chosen)
            throw SheetError(archive.name(), 0, 0, std::string(xlsxtexts::kNoWorksheet));
    } else {
        for (const SheetEntry& sheet : workbook.sheets) {
            if (sheet.name == sheetName) {
                chosen = &sheet;
                break;
            }
        }
        // The case-insensitive pass runs only when no exact match exists, and it keeps the first
        // such sheet because of the !chosen test.
        for (const SheetEntry& sheet : workbook.sheets) {
            if (!chosen && sameIgnoringAsciiCase(sheet.name, sheetName))
                chosen = &sheet;
        }
        if (!chosen) {
            std::string names;
            for (const SheetEntry& sheet : workbook.sheets)
                names += (names.empty() ? "" : std::string(xlsxtexts::kSheetNameSeparator)) + sheet.name;
            throw SheetError(archive.name(), 0, 0,
                             xlsxtexts::NoSheetNamed(sheetName, names));
        }
    }
    // For a requested name, the sheet's relationship is first checked here; the unnamed path has
    // already checked it.
    const Relationship* relationship = relationshipOf(*chosen);
    if (!relationship)
        throw SheetError(archive.name(), 0, 0, xlsxtexts::SheetWithoutPart(chosen->name));
    if (!typeIs(relationship->type, "worksheet"))
        throw SheetError(archive.name(), 0, 0, xlsxtexts::NotAWorksheet(chosen->name));
    // Uses the workbook's own spelling, which can differ in case from the requested name.
    parts.sheetName = chosen->name;
    parts.sheetPart = ResolvePartName(workbookPart, relationship->target);
    return parts;
}

std::vector<XlsxCellFormat> ReadCellFormats(XlsxArchive& archive, const std::string& part)
{
    StylesHandler handler;
    XlsxXmlParser(archive, part, handler).parseAll();
    std::vector<XlsxCellFormat> formats;
    formats.reserve(handler.cellFormatIds.size());
    for (const unsigned id : handler.cellFormatIds) {
        XlsxCellFormat format;
        // A custom code overrides a built-in one with the same id; with neither, the code keeps
        // the XlsxCellFormat default.
        if (const auto custom = handler.customFormats.find(id); custom != handler.customFormats.end())
            format.code = custom->second;
        else if (const auto builtIn = BuiltInNumberFormat(id))
            format.code = *builtIn;
        format.percentage = IsPercentageFormat(format.code);
        formats.push_back(std::move(format));
    }
    return formats;
}

void XlsxSharedStrings::read(XlsxArchive& archive, const std::string& part)
{
    // Clearing first makes a second read replace the table rather than add to it.
    text_.clear();
    ends_.clear();
    SharedStringsHandler handler(archive, part, text_, ends_);
    XlsxXmlParser(archive, part, handler, false).parseAll();
}

} // namespace pricelist
