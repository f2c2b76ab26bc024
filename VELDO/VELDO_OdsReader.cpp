/*
 * Turns a zipped or bare spreadsheet document into tables of non-empty cells. Both constructors
 * feed readOdsContent, which clears the old state, unpacks or copies the XML and hands it to
 * loadTables. Look-ups by name go through setCurrentTable, so reading a cell or testing for a
 * table also moves the current selection, a pointer into the table list.
 */
#include "VELDO_OdsReader.h"

#include "FileUtils.h"
#include "Log.h"
#include "ZipReader.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>

namespace {

constexpr const char* kContentEntry = "content.xml";
// pugixml matches names literally and does not resolve namespaces, so these prefixes must appear
// in the document exactly as written here.
constexpr const char* kTablesPath = "office:document-content/office:body/office:spreadsheet/table:table";

bool equalsNoCase(const std::string& a, const std::string& b) {
    // Sizes are compared first because this form of std::equal would read past the end of a
    // shorter `b`. The casts keep std::tolower defined for bytes above 0x7F.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

std::atomic<std::size_t> VELDO_OdsReader::s_maxContentBytes{16u * 1024u * 1024u};

void VELDO_OdsReader::setMaxContentBytes(std::size_t bytes) {
    s_maxContentBytes = bytes;
}

std::size_t VELDO_OdsReader::getMaxContentBytes() {
    return s_maxContentBytes;
}

VELDO_OdsReader::VELDO_OdsReader(const std::string& fileName) {
    auto& files = engine::FileUtils::getInstance();
    // A file that yields no bytes arrives with size 0 and stops at the guard in readOdsContent.
    const auto data = files.getDataFromFile(files.getWritablePath() + fileName);
    readOdsContent(data.data(), static_cast<long>(data.size()));
}

VELDO_OdsReader::VELDO_OdsReader(const unsigned char* bytes, long size) {
    readOdsContent(bytes, size);
}

void VELDO_OdsReader::readOdsContent(const unsigned char* bytes, long size) {
    // The selection is dropped together with the tables it points into; every early return below
    // then leaves an empty reader, not the previous document.
    m_tables.clear();
    m_currentTable = nullptr;
    m_content.clear();
    m_contentSize = 0;
    if (bytes == nullptr || size <= 0) return;

    // Read once, so the limit applied and the limit logged agree even when another thread changes
    // it meanwhile.
    const std::size_t cap = getMaxContentBytes();
    // Whether the bytes open as an archive decides the format. An archive without a usable entry
    // is not retried as bare XML.
    if (auto zip = engine::ZipReader::openFromMemory(bytes, static_cast<std::size_t>(size))) {
        auto entry = zip->readEntry(kContentEntry, cap);
        if (!entry) {
            engine::logWarning("ODS: the archive has no readable content.xml within " + std::to_string(cap) + " bytes");
            return;
        }
        m_content.assign(entry->begin(), entry->end());
    } else {
        if (static_cast<std::size_t>(size) > cap) {
            engine::logWarning("ODS: content of " + std::to_string(size) + " bytes is over the cap");
            return;
        }
        m_content.assign(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
    }
    m_contentSize = static_cast<std::int64_t>(m_content.size());
    // The content stays stored even when parsing fails, so getContent may return text while there
    // are no tables.
    if (!m_content.empty()) loadTables();
}

void VELDO_OdsReader::loadTables() {
    pugi::xml_document document;
    const auto result = document.load_buffer(m_content.data(), m_content.size(), pugi::parse_default, pugi::encoding_auto);
    if (!result) {
        engine::logWarning(std::string("ODS: content is not well-formed XML: ") + result.description());
        return;
    }
    for (const auto& selected : document.select_nodes(kTablesPath)) {
        const pugi::xml_node tableNode = selected.node();
        OdsTable table;
        table.name = tableNode.attribute("table:name").value();
        // Repeat attributes are not expanded: each element counts as one row or one column.
        int row = 0;
        for (const pugi::xml_node rowNode : tableNode.children("table:table-row")) {
            // Numbers follow the elements: a row element marked as repeated 5 times is row 1 and
            // the next element is row 2.
            ++row;
            int column = 0;
            for (const pugi::xml_node cellNode : rowNode.children("table:table-cell")) {
                ++column;
                // Only the first paragraph's leading plain text; an empty cell keeps its column number.
                const char* text = cellNode.child("text:p").child_value();
                // pugixml returns an empty string, not null, for a missing paragraph, so the first
                // character can be read.
                if (text[0] != '\0') table.cells.push_back({row, column, text});
            }
        }
        // A table without any text is still listed. Growing the list here cannot strand the
        // selection, which readOdsContent has just cleared.
        m_tables.push_back(std::move(table));
    }
}

bool VELDO_OdsReader::saveOdsToFile(const std::string& fileName) const {
    auto& files = engine::FileUtils::getInstance();
    const bool saved = files.writeBytesToFile(m_content.data(), m_content.size(), files.getWritablePath() + fileName);
    if (!saved) engine::logWarning("ODS: cannot save " + fileName);
    return saved;
}

std::vector<std::string> VELDO_OdsReader::GetTablesList() const {
    std::vector<std::string> names;
    names.reserve(m_tables.size());
    for (const auto& table : m_tables) names.push_back(table.name);
    return names;
}

void VELDO_OdsReader::setCurrentTable(const std::string& name) {
    m_currentTable = nullptr;
    for (auto& table : m_tables) {
        if (equalsNoCase(table.name, name)) {
            m_currentTable = &table;
            return;
        }
    }
}

bool VELDO_OdsReader::ExistTable(const std::string& name) {
    setCurrentTable(name);
    return m_currentTable != nullptr;
}

std::string VELDO_OdsReader::GetCellValue(const std::string& table, int row, int column) {
    setCurrentTable(table);
    if (!m_currentTable) return {};
    // Cells without text were never stored: for a row holding "A", nothing, "C" the list has (1,1)
    // and (1,3), and asking for (1,2) falls through to the empty string.
    for (const auto& cell : m_currentTable->cells) {
        if (cell.row == row && cell.column == column) return cell.text;
    }
    return {};
}

// Null after a failed look-up; otherwise valid until readOdsContent rebuilds the tables.
OdsTable* VELDO_OdsReader::getCurrentTable() {
    return m_currentTable;
}
