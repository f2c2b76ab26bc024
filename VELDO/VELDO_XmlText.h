#pragma once

#include <pugixml.hpp>

#include <string>

/// The text of the server's XML lists as the readers take it.
class VELDO_XmlText {
public:
    /// An element's own text: its text and CDATA children joined, so a comment or processing
    /// instruction inside a value (which the parser drops) does not cut it short, and a reply reads
    /// as its cached, re-serialised copy (where the pieces are one text); "" when missing or empty.
    [[nodiscard]] static std::string of(const pugi::xml_node& element) {
        std::string text;
        for (const pugi::xml_node child : element.children()) {
            if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) text += child.value();
        }
        return text;
    }
};
