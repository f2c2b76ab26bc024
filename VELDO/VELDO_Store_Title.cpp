#include "VELDO_Store_Title.h"

#include "VELDO_LabelTTF.h"

namespace {

// A continuation byte of a UTF-8 sequence (10xxxxxx).
bool isContinuation(unsigned char c) { return (c & 0xC0u) == 0x80u; }

} // namespace

std::size_t VELDO_Store_Title::boundaryAtOrBefore(const std::string& text, std::size_t bytes) {
    if (bytes >= text.size()) return text.size();
    while (bytes > 0 && isContinuation(static_cast<unsigned char>(text[bytes]))) --bytes;
    return bytes;
}

std::size_t VELDO_Store_Title::characterCount(const std::string& text, std::size_t bytes) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < bytes && i < text.size(); ++i) {
        if (!isContinuation(static_cast<unsigned char>(text[i]))) ++count;
    }
    return count;
}

std::string VELDO_Store_Title::cut(const std::string& text, std::size_t maxBytes, std::size_t keepBytes) {
    if (text.size() <= maxBytes) return text;
    return text.substr(0, boundaryAtOrBefore(text, keepBytes)) + kEllipsis;
}

void VELDO_Store_Title::fitToWidth(VELDO_LabelTTF* label, float limit) {
    if (!label) return;
    while (label->getContentSize().width * label->getScaleX() > limit) {
        const std::string text = label->getString();
        if (text.size() < 4) return;
        const std::size_t keep = boundaryAtOrBefore(text, text.size() - 4);
        // NOTE: each round drops at least one byte more than the "..." it adds, and it never goes
        // below three characters, so it ends even when three characters are still too wide.
        if (characterCount(text, keep) < static_cast<std::size_t>(kMinCharacters)) return;
        label->setString(text.substr(0, keep) + kEllipsis);
    }
}
