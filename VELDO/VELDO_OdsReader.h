#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

/// One non-empty cell of a spreadsheet table; rows and columns count from 1.
struct OdsCell {
    int row = 0;
    int column = 0;
    std::string text;
};

/// One table of a spreadsheet: its cells in document order (row by row, left to right).
struct OdsTable {
    std::vector<OdsCell> cells;
    std::string name;   ///< as written in the document
};

/// An OpenDocument spreadsheet read from a zipped .ods or from its bare content XML (pugixml), as
/// tables of cells. Repeated rows and columns count once, and only a cell's first paragraph is read.
/// Belongs to the thread that made it; may be handed to another thread as a whole.
/// Usage: `VELDO_OdsReader reader(bytes, size); auto text = reader.GetCellValue("App Descriptions", 2, 3);`
class VELDO_OdsReader {
public:
    /// Reads writable path + `fileName`; a missing file gives a reader with no tables.
    explicit VELDO_OdsReader(const std::string& fileName);
    VELDO_OdsReader(const unsigned char* bytes, long size);
    virtual ~VELDO_OdsReader() = default;
    // `currentTable` points into `tables`, so a copy would point into the wrong reader.
    VELDO_OdsReader(const VELDO_OdsReader&) = delete;
    VELDO_OdsReader& operator=(const VELDO_OdsReader&) = delete;

    /// Replaces the whole content with the bytes: a zip archive's "content.xml" entry, or the bytes
    /// themselves. Content over the size cap (`setMaxContentBytes`) gives no tables.
    void readOdsContent(const unsigned char* bytes, long size);
    /// Writes the bare content XML (even when a zip was read) to writable path + `fileName`,
    /// replacing the file in one step; false when it could not be written.
    bool saveOdsToFile(const std::string& fileName) const;

    [[nodiscard]] std::vector<std::string> GetTablesList() const;
    /// Selects the first table whose name equals `name` without regard to letter case, else none.
    void setCurrentTable(const std::string& name);
    [[nodiscard]] bool ExistTable(const std::string& name);
    /// The text at (row, column) of the named table; empty when there is none.
    [[nodiscard]] std::string GetCellValue(const std::string& table, int row, int column);
    [[nodiscard]] virtual OdsTable* getCurrentTable();

    [[nodiscard]] const std::string& getContent() const { return m_content; }
    [[nodiscard]] std::int64_t getContentSize() const { return m_contentSize; }
    [[nodiscard]] const std::vector<OdsTable>& getTables() const { return m_tables; }

    /// Largest content XML accepted, zipped or bare (default 16 MiB): a small download that would
    /// inflate past it is refused. Process-wide, any thread.
    static void setMaxContentBytes(std::size_t bytes);
    [[nodiscard]] static std::size_t getMaxContentBytes();

private:
    void loadTables();

    std::string m_content;
    std::int64_t m_contentSize = 0;
    std::vector<OdsTable> m_tables;
    OdsTable* m_currentTable = nullptr;

    static std::atomic<std::size_t> s_maxContentBytes;
};
