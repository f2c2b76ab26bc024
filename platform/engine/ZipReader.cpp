/*
 * Wraps libzip to read entries from a private in-memory copy of an archive. openFromMemory copies
 * the bytes, opens them read-only and hands the resulting Archive to a ZipReader, so an existing
 * reader has an open archive. Lookups go from name to index through Archive::indexOf, and the
 * index then serves for the size or the data. readEntry checks its cap against the declared size
 * first and against the bytes actually inflated after that.
 */
#include "ZipReader.h"

#include "Log.h"

#include <zip.h>

#include <algorithm>

namespace engine {
namespace {

constexpr std::size_t kReadChunkBytes = 64 * 1024;

// unique_ptr calls this only for a non-null handle, so a failed zip_fopen_index needs no extra
// check.
struct ZipFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

} // namespace

// The archive's bytes must outlive libzip's view of them, so both live here.
struct ZipReader::Archive {
    // Must not be resized or reassigned once the archive is open, because libzip keeps the pointer
    // to this buffer.
    std::vector<std::uint8_t> bytes;
    zip_t* zip = nullptr;

    // The destructor body runs before the members are destroyed, so libzip lets go of the buffer
    // while it still exists. zip is null when opening failed.
    ~Archive() {
        if (zip) zip_discard(zip); // read-only: nothing to write back
    }

    [[nodiscard]] std::optional<zip_uint64_t> indexOf(const std::string& name) const {
        const zip_int64_t index = zip_name_locate(zip, name.c_str(), 0);
        if (index < 0) return std::nullopt;
        return static_cast<zip_uint64_t>(index);
    }
};

std::unique_ptr<ZipReader> ZipReader::openFromMemory(const void* bytes, std::size_t size) {
    if (bytes == nullptr || size == 0) return nullptr;
    auto archive = std::make_unique<Archive>();
    const auto* first = static_cast<const std::uint8_t*>(bytes);
    archive->bytes.assign(first, first + size);

    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer, which the vector owns.
    zip_source_t* source = zip_source_buffer_create(archive->bytes.data(), archive->bytes.size(), 0, &error);
    if (!source) {
        zip_error_fini(&error);
        return nullptr;
    }
    archive->zip = zip_open_from_source(source, ZIP_RDONLY, &error);
    zip_error_fini(&error);
    if (!archive->zip) {
        zip_source_free(source); // still ours when the open failed
        return nullptr;
    }
    // The constructor is private, so make_unique cannot be used here.
    return std::unique_ptr<ZipReader>(new ZipReader(std::move(archive)));
}

ZipReader::ZipReader(std::unique_ptr<Archive> archive) : m_archive(std::move(archive)) {}

// Defined here because destroying the unique_ptr needs the full Archive type, which the header
// only declares.
ZipReader::~ZipReader() = default;

std::vector<std::string> ZipReader::getEntryNames() const {
    std::vector<std::string> names;
    const zip_int64_t count = zip_get_num_entries(m_archive->zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        // Entries whose name libzip cannot give are skipped, so the list can be shorter than the
        // entry count.
        if (const char* name = zip_get_name(m_archive->zip, static_cast<zip_uint64_t>(i), 0)) names.emplace_back(name);
    }
    return names;
}

bool ZipReader::hasEntry(const std::string& name) const {
    return m_archive->indexOf(name).has_value();
}

std::optional<std::uint64_t> ZipReader::getEntrySize(const std::string& name) const {
    const auto index = m_archive->indexOf(name);
    if (!index) return std::nullopt;
    zip_stat_t stat;
    zip_stat_init(&stat);
    // An empty result means either that the entry is missing or that the archive gives no size for
    // it.
    if (zip_stat_index(m_archive->zip, *index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) return std::nullopt;
    return stat.size;
}

// An entry of zero bytes yields an empty vector, which differs from the empty optional used for
// failures.
std::optional<std::vector<std::uint8_t>> ZipReader::readEntry(const std::string& name, std::size_t maxBytes) const {
    const auto index = m_archive->indexOf(name);
    if (!index) return std::nullopt;
    const auto declared = getEntrySize(name);
    if (declared && *declared > maxBytes) {
        logWarning("ZIP: entry '" + name + "' declares " + std::to_string(*declared) + " bytes, over the cap of " +
                   std::to_string(maxBytes));
        return std::nullopt;
    }
    std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen_index(m_archive->zip, *index, 0));
    if (!file) {
        logWarning("ZIP: entry '" + name + "' cannot be opened");
        return std::nullopt;
    }
    std::vector<std::uint8_t> data;
    // Limited to maxBytes, and 0 when no size is declared, so a declared size cannot cause a
    // larger reservation.
    data.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(declared.value_or(0), maxBytes)));
    std::vector<std::uint8_t> chunk(kReadChunkBytes);
    // The declared size is not trusted: reading stops one byte past the cap.
    for (;;) {
        const zip_int64_t got = zip_fread(file.get(), chunk.data(), chunk.size());
        if (got < 0) {
            logWarning("ZIP: entry '" + name + "' is damaged");
            return std::nullopt;
        }
        if (got == 0) break;
        // data.size() never exceeds maxBytes, so the subtraction cannot wrap. With a cap of 100000
        // and 65536 bytes read, 34464 remain, and a next piece of 40000 is refused before it is
        // added.
        if (static_cast<std::size_t>(got) > maxBytes - data.size()) {
            logWarning("ZIP: entry '" + name + "' inflates past the cap of " + std::to_string(maxBytes) + " bytes");
            return std::nullopt;
        }
        data.insert(data.end(), chunk.begin(), chunk.begin() + got);
    }
    return data;
}

} // namespace engine
