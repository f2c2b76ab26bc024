#pragma once

#include <string>

class VELDO_LabelTTF;

/// The titles under the classic store's icons and banners, shortened to fit: cuts fall on UTF-8
/// character boundaries, so a title never shows half a character, and every shortening ends.
/// Pure functions (the label one works on the label given). Main thread for the label one.
class VELDO_Store_Title {
public:
    static constexpr const char* kEllipsis = "...";
    /// Fewer characters than this before the "..." are never made by `fitToWidth`.
    static constexpr int kMinCharacters = 3;

    /// `text` when it holds at most `maxBytes` bytes; else its first `keepBytes` bytes (fewer when that
    /// would split a character) followed by "...".
    [[nodiscard]] static std::string cut(const std::string& text, std::size_t maxBytes, std::size_t keepBytes);

    /// While the label's shown width (content width × its x scale) exceeds `limit`, its text loses its
    /// last four bytes (and the rest of a character they split) and gains "..."; it stops once the text
    /// fits or would keep fewer than three characters, even when that is still too wide.
    static void fitToWidth(VELDO_LabelTTF* label, float limit);

    /// The length of the longest prefix of `text` of at most `bytes` bytes that ends on a character
    /// boundary.
    [[nodiscard]] static std::size_t boundaryAtOrBefore(const std::string& text, std::size_t bytes);
    [[nodiscard]] static std::size_t characterCount(const std::string& text, std::size_t bytes);
};
