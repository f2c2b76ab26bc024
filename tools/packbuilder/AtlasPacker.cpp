/*
 * Collects named sizes, then lays them out on pages in one left-to-right, top-to-bottom pass.
 * Packing works on a copy of the requests, so it can be repeated.
 */
#include "AtlasPacker.h"

#include <algorithm>
#include <cmath>

namespace packbuilder {

void AtlasPacker::add(const std::string& name, int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    for (Region& r : m_requests) {
        if (r.name == name) {
            r.width = std::max(r.width, width);
            r.height = std::max(r.height, height);
            return;
        }
    }
    m_requests.push_back({name, 0, 0, width, height});
}

bool AtlasPacker::pack(std::vector<Page>& pages, std::string& error) const {
    pages.clear();
    if (m_requests.empty()) return true;
    std::vector<Region> regions = m_requests;
    // Tallest first means the first region of a shelf sets its height. Names are unique, so the
    // tie-break makes the layout independent of the order of requests.
    std::sort(regions.begin(), regions.end(), [](const Region& a, const Region& b) {
        return a.height != b.height ? a.height > b.height : a.name < b.name;
    });

    double area = 0;
    int widest = 0;
    for (const Region& r : regions) {
        // A side of 4092 just fits with its two gutters; 4093 is refused. This is what lets the
        // placement loop trust that a fresh page has room.
        if (r.width + 2 * kPadding > kMaxPageSize || r.height + 2 * kPadding > kMaxPageSize) {
            error = "region " + r.name + " is larger than a page";
            return false;
        }
        area += double(r.width + kPadding) * double(r.height + kPadding);
        widest = std::max(widest, r.width + 2 * kPadding);
    }
    // A roughly square page, a power of two wide, never narrower than the widest region.
    int pageWidth = 64;
    while (pageWidth < kMaxPageSize && double(pageWidth) * pageWidth < area * 1.2) pageWidth *= 2;
    // A single 100 by 10 region needs little area, so the loop stays at 64 and this raises the
    // width to 104.
    pageWidth = std::max(pageWidth, widest);

    Page page;
    page.width = pageWidth;
    int x = kPadding, y = kPadding, shelfHeight = 0;
    for (Region r : regions) {
        if (x + r.width + kPadding > pageWidth) {
            x = kPadding;
            y += shelfHeight + kPadding;
            shelfHeight = 0;
        }
        if (y + r.height + kPadding > kMaxPageSize) {
            // The full page is moved out, so a new one must be assigned before its height and
            // regions are used again.
            pages.push_back(std::move(page));
            page = Page{};
            page.width = pageWidth;
            x = y = kPadding;
            shelfHeight = 0;
        }
        r.x = x;
        r.y = y;
        x += r.width + kPadding;
        shelfHeight = std::max(shelfHeight, r.height);
        page.height = std::max(page.height, y + r.height + kPadding);
        page.regions.push_back(std::move(r));
    }
    pages.push_back(std::move(page));
    return true;
}

} // namespace packbuilder
