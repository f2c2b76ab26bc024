// The spreadsheet of app descriptions: a zipped .ods or its bare content XML, its tables and cells,
// the online descriptions built from it, and its content saved and read back as the same tables.
#include "FuzzSupport.h"

#include "VELDO_LocalizedString.h"
#include "VELDO_OdsReader.h"

namespace {

bool sameTables(const std::vector<OdsTable>& a, const std::vector<OdsTable>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t t = 0; t < a.size(); ++t) {
        if (a[t].name != b[t].name || a[t].cells.size() != b[t].cells.size()) return false;
        for (std::size_t c = 0; c < a[t].cells.size(); ++c) {
            const OdsCell& x = a[t].cells[c];
            const OdsCell& y = b[t].cells[c];
            if (x.row != y.row || x.column != y.column || x.text != y.text) return false;
        }
    }
    return true;
}

} // namespace

void fuzz::setUpTarget() {
    // Small enough that the cap is reached within the fuzzer's input sizes and inflation.
    VELDO_OdsReader::setMaxContentBytes(1u << 20);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    VELDO_OdsReader reader(data, static_cast<long>(size));
    fuzz::check(reader.getContentSize() == static_cast<std::int64_t>(reader.getContent().size()),
                "the content size is not the content's");
    fuzz::check(reader.getContent().size() <= VELDO_OdsReader::getMaxContentBytes(), "content over the cap was kept");
    for (const std::string& name : reader.GetTablesList()) {
        fuzz::check(reader.ExistTable(name), "a listed table cannot be selected");
        const OdsTable* table = reader.getCurrentTable();
        for (std::size_t i = 0; i < table->cells.size() && i < 16; ++i) {
            const OdsCell& cell = table->cells[i];
            fuzz::check(cell.row >= 1 && cell.column >= 1 && !cell.text.empty(), "a cell out of the table");
            (void)reader.GetCellValue(name, cell.row, cell.column);
        }
    }
    createLocalizedStringOnline(&reader);
    (void)VELDO_LocalizedStringOnline("codicelingua");

    if (!reader.getTables().empty()) {
        fuzz::check(reader.saveOdsToFile("fuzz.ods"), "the content could not be saved");
        VELDO_OdsReader again(std::string("fuzz.ods"));
        fuzz::check(sameTables(reader.getTables(), again.getTables()), "saved content reads back as other tables");
    }
    return 0;
}
