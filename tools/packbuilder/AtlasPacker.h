#pragma once

#include <string>
#include <vector>

namespace packbuilder {

/// Places rectangles on atlas pages, shelf by shelf, tallest first, with a transparent gutter
/// around each so filtering never bleeds between regions.
class AtlasPacker {
public:
    static constexpr int kMaxPageSize = 4096;
    static constexpr int kPadding = 2;

    struct Region {
        std::string name;
        int x = 0, y = 0, width = 0, height = 0; ///< pixels, y from the top of the page
    };
    struct Page {
        int width = 0, height = 0;
        std::vector<Region> regions;
    };

    /// Asks for a region; asking again for a name keeps the larger size in each direction.
    void add(const std::string& name, int width, int height);
    /// False, with the reason in `error`, when a region cannot fit on a page.
    [[nodiscard]] bool pack(std::vector<Page>& pages, std::string& error) const;

private:
    std::vector<Region> m_requests;
};

} // namespace packbuilder
