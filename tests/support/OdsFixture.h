#pragma once

// Builds OpenDocument spreadsheet content for tests and benchmarks.

#include <string>
#include <vector>

namespace test {

struct OdsFixtureTable {
    std::string name;
    /// Rows of cells: "" is an empty cell, text starting with "<" is written as the whole cell
    /// element (for repeats, several paragraphs and the like), anything else is a one-paragraph cell.
    std::vector<std::vector<std::string>> rows;
};

inline std::string escapeXml(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out.push_back(c);
        }
    }
    return out;
}

/// The content.xml of a spreadsheet holding the tables, in the namespaces a real one declares.
inline std::string makeOdsContent(const std::vector<OdsFixtureTable>& tables) {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\">"
        "<office:automatic-styles/><office:body><office:spreadsheet>";
    for (const auto& table : tables) {
        xml += "<table:table table:name=\"" + escapeXml(table.name) + "\">";
        xml += "<table:table-column table:number-columns-repeated=\"4\"/>";
        for (const auto& row : table.rows) {
            xml += "<table:table-row>";
            for (const auto& cell : row) {
                if (cell.empty()) {
                    xml += "<table:table-cell/>";
                } else if (cell.front() == '<') {
                    xml += cell;
                } else {
                    xml += "<table:table-cell office:value-type=\"string\"><text:p>" + escapeXml(cell) +
                           "</text:p></table:table-cell>";
                }
            }
            xml += "</table:table-row>";
        }
        xml += "</table:table>";
    }
    xml += "</office:spreadsheet></office:body></office:document-content>\n";
    return xml;
}

} // namespace test
