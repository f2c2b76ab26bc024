#pragma once

#include "StoreVyraSection.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

/// The app catalogue read from its JSON document (the cached reply or the packaged default): the
/// sections in display order, each app joined by name with the picture that fits the section.
/// Every member's type is checked; a member of the wrong type takes its default. An instance
/// belongs to one thread at a time (the panel's, or a picture worker's).
///
///     VELDO_Vyra_Store_Config catalogue;
///     if (catalogue.deserialize(path.c_str()))
///         for (const auto& section : catalogue.sections) { /* section->apps ... */ }
class VELDO_Vyra_Store_Config {
public:
    /// File names of the catalogue: the cache in the writable directory (language code for "%s")
    /// and the packaged default.
    static constexpr const char* kCachedFileFormat = "list_store_vyra_%s.xml";
    static constexpr const char* kDefaultFile = "list_store_vyra_default.xml";

    /// A reply made ready for the cache: its version ("checkDate", leading decimal digits, 0 when
    /// none; saturates rather than overflows) and the document written with three-space indentation.
    struct CacheDocument {
        int64_t version = 0;
        std::string text;
    };

    VELDO_Vyra_Store_Config() = default;
    virtual ~VELDO_Vyra_Store_Config() = default;

    /// Reads the JSON file at `path` (a full path, or a packaged name the file utilities resolve) and
    /// appends its sections. False, with the catalogue unchanged, when the file is missing, empty or
    /// not JSON (comments are allowed).
    [[nodiscard]] bool deserialize(const char* path);
    /// The same from the document's text.
    [[nodiscard]] bool deserializeContent(const std::string& content);

    /// Parses a catalogue document (the server's reply) for the cache; none when it is not JSON.
    /// Writing `text` and reading it back gives the same catalogue as reading the reply.
    [[nodiscard]] static std::optional<CacheDocument> prepareForCache(const std::string& content);

    std::vector<std::unique_ptr<StoreVyraSection>> sections; ///< in document order
};
