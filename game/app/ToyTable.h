#pragma once

#include "MainPage.h"
#include "PimboraToy.h"

#include "Types.h"

#include <cstdint>
#include <functional>

/// The nineteen toys the eggs bring: how each is built (its maker), placed and scaled, and which
/// kind of cycle it has (a plain toy, a puzzle toy with its twin, the pair of pirates). A toy whose
/// class is not built yet has no maker and yields no toy, which the page reports as an error when
/// the toy is due. Main thread only.
/// Usage: `PimboraToy built = ToyTable::make(MainPage::Camion); if (built) ...`
class ToyTable {
public:
    using Maker = std::function<PimboraToy()>;

    enum class Shape { Plain, Puzzle, Pirates };

    /// Where a toy goes in a window: at `position`, scaled by min(a·W / width, b·H / height) of its
    /// design size (or of `fixedSize` when that is set).
    struct Placement {
        engine::Vec2 position;
        float a = 1.f;
        float b = 1.f;
        engine::Size fixedSize;   ///< 0 × 0: use the toy's design size
    };

    [[nodiscard]] static Shape shapeOf(std::int32_t pimbora);
    [[nodiscard]] static Placement placementFor(std::int32_t pimbora, const engine::Size& window);
    /// The toy's scale in `window` for its design size (1, logged, when the size is empty).
    [[nodiscard]] static float scaleFor(std::int32_t pimbora, const engine::Size& window, const engine::Size& designSize);
    /// True when the row has a maker (built in or installed).
    [[nodiscard]] static bool hasMaker(std::int32_t pimbora);
    /// Builds the toy of the row (installed maker first); an empty result when the row has no maker,
    /// the maker fails or the value is not a toy.
    [[nodiscard]] static PimboraToy make(std::int32_t pimbora);
    /// Replaces a row's maker until the engine is reset (tests); an empty maker gives the row no toy.
    static void installMaker(std::int32_t pimbora, Maker maker);
    /// Drops every installed maker.
    static void clearInstalledMakers();
};
