// The toy table.
//
// To fill a toy's row once its class exists, edit only the block marked "Makers" below:
//   1. uncomment the toy's header line (one line per toy, blank lines between, so that rows filled
//      at the same time do not touch each other);
//   2. in the toy's case of `builtInMaker`, replace `nullptr` by its maker (shown in the comment), one of
//        plainToy<CamionObject>(&CamionObject::startFSM)   a toy with create() and its start operation
//        plainToy<PongoObject>()                            a toy with create() and no start operation
//        puzzleToy<MacchininaObject>("car.skel", "car_puzzle.skel", "car.atlas")
//        pirateToys<PirateObject>()
// Placement, scale and what the page does with the toy come from the rows' data and need no change.

#include "ToyTable.h"

#include "SkeletonPuzzleNode.h"
#include "VELDO_AspectBand.h"
#include "VELDO_SkeletonNode.h"

#include "EngineReset.h"
#include "Log.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>

// ---- Makers: the toys' headers ----

#include "CamionObject.h"

#include "PongoObject.h"

#include "PizzaObject.h"

#include "GelatoObject.h"

#include "SparaBolleObject.h"

#include "NeonatoObject.h"

#include "OrsacchiottoObject.h"

#include "MacchininaObject.h"

#include "RuspaObject.h"

#include "TreninoObject.h"

#include "RobotObject.h"

#include "FornoObject.h"

#include "BambolaObject.h"

#include "AstronaveObject.h"

#include "MostriObject.h"

#include "SnowboardObject.h"

#include "PupazzoneveObject.h"

#include "PinguiniObject.h"

#include "PirateObject.h"

namespace {

// A toy with `create()`, and its start operation when it has one.
template <class Toy>
ToyTable::Maker plainToy(void (Toy::*start)() = nullptr) {
    return [start]() {
        PimboraToy built;
        Toy* toy = Toy::create();
        if (!toy) return built;
        built.toy = toy;
        built.designSize = toy->getDesignSize();
        if (start) built.start = [start](VELDO_SkeletonNode* node) { (static_cast<Toy*>(node)->*start)(); };
        return built;
    };
}

// A puzzle toy: the playable instance and its twin from the puzzle skeleton, sharing one atlas;
// the playable one starts its state machine once the puzzle is solved.
template <class Toy>
ToyTable::Maker puzzleToy(const char* skeletonFile, const char* puzzleSkeletonFile, const char* atlasFile) {
    return [skeletonFile, puzzleSkeletonFile, atlasFile]() {
        PimboraToy built;
        Toy* toy = Toy::create(skeletonFile, atlasFile);
        if (!toy) return built;
        Toy* twin = Toy::create(puzzleSkeletonFile, atlasFile);
        if (!twin) return built;   // the playable instance goes with the frame's pool
        built.toy = toy;
        built.puzzle = twin;
        built.designSize = toy->getDesignSize();
        built.start = [](VELDO_SkeletonNode* node) { static_cast<Toy*>(node)->startFSM(); };
        return built;
    };
}

// The two pirates, each the other's buddy, with the left one's design size for both.
template <class Pirate>
ToyTable::Maker pirateToys() {
    return []() {
        PimboraToy built;
        Pirate* left = Pirate::create("pirata_sinistro.skel", "pirata_sinistro.atlas");
        if (!left) return built;
        Pirate* right = Pirate::create("pirata_destro.skel", "pirata_destro.atlas");
        if (!right) return built;
        built.toy = left;
        built.buddy = right;
        built.designSize = left->getDesignSize();
        built.start = [](VELDO_SkeletonNode* node) { static_cast<Pirate*>(node)->startFSM(); };
        built.setBuddy = [](VELDO_SkeletonNode* pirate, VELDO_SkeletonNode* other) {
            static_cast<Pirate*>(pirate)->setBuddy(static_cast<Pirate*>(other));
        };
        built.setProgressBar = [](VELDO_SkeletonNode* pirate, engine::Sprite* base, engine::ProgressTimer* timer) {
            static_cast<Pirate*>(pirate)->setProgressBar(base, timer);
        };
        return built;
    };
}

// ---- Makers: one row per toy, null until the toy's class exists ----

ToyTable::Maker builtInMaker(std::int32_t pimbora) {
    switch (pimbora) {
    case MainPage::Camion:
        return plainToy<CamionObject>(&CamionObject::startFSM);
    case MainPage::Pongo:
        return plainToy<PongoObject>();
    case MainPage::Pizza:
        return plainToy<PizzaObject>(&PizzaObject::startFSM);
    case MainPage::Gelato:
        return plainToy<GelatoObject>();
    case MainPage::Bolle:
        return plainToy<SparaBolleObject>(&SparaBolleObject::startFSM);
    case MainPage::Neonato:
        return plainToy<NeonatoObject>(&NeonatoObject::startFSM);
    case MainPage::Orso:
        return plainToy<OrsacchiottoObject>(&OrsacchiottoObject::startFSM);
    case MainPage::Macchinina:
        return puzzleToy<MacchininaObject>("car.skel", "car_puzzle.skel", "car.atlas");
    case MainPage::Ruspa:
        return plainToy<RuspaObject>(&RuspaObject::startFSM);
    case MainPage::Treno:
        return puzzleToy<TreninoObject>("trenino.skel", "trenino_puzzle.skel", "trenino.atlas");
    case MainPage::Robot:
        return puzzleToy<RobotObject>("robot.skel", "robot_puzzle.skel", "robot.atlas");
    case MainPage::Forno:
        return plainToy<FornoObject>();
    case MainPage::Bambola:
        return plainToy<BambolaObject>();
    case MainPage::Astronave:
        return plainToy<AstronaveObject>();
    case MainPage::Mostri:
        return plainToy<MostriObject>();
    case MainPage::Snowboard:
        return plainToy<SnowboardObject>(&SnowboardObject::startObstacles);
    case MainPage::Pupazzoneve:
        return plainToy<PupazzoneveObject>(&PupazzoneveObject::startJumping);
    case MainPage::Pinguini:
        return plainToy<PinguiniObject>();
    case MainPage::Pirati:
        return pirateToys<PirateObject>();
    default: return nullptr;
    }
}

// ---- End of the makers ----

struct Layout {
    float x, y, a, b;
};

// Position factors (x, y) and scale factors (a, b) by toy; the spaceship and the monsters change
// with the window's band (placementFor).
constexpr std::array<Layout, MainPage::kPimboraCount> kLayouts = {{
    {0.7f, 0.35f, 1.f, 0.75f},       // Camion
    {0.5f, 0.5f, 0.75f, 0.85f},      // Pongo (fixed design size)
    {0.5f, 0.55f, 0.725f, 0.825f},   // Pizza
    {0.5f, 0.5f, 0.5f, 0.75f},       // Gelato
    {0.5f, 0.5f, 0.5f, 0.5f},        // Bolle
    {0.5f, 0.5f, 0.75f, 0.85f},      // Neonato
    {0.5f, 0.5f, 0.75f, 0.85f},      // Orso
    {0.5f, 0.35f, 0.5f, 0.75f},      // Macchinina
    {0.775f, 0.5f, 0.5f, 0.75f},     // Ruspa
    {0.5f, 0.5f, 0.75f, 0.75f},      // Treno
    {0.525f, 0.65f, 0.85f, 0.95f},   // Robot
    {0.5f, 0.525f, 0.7f, 0.8f},      // Forno
    {0.5f, 0.6f, 0.65f, 0.75f},      // Bambola
    {0.5f, 0.225f, 0.65f, 0.7f},     // Astronave (r ≥ 1.69; narrower windows below)
    {0.35f, 0.5f, 0.4f, 0.4f},       // Mostri (r ≥ 1.45; narrower windows below)
    {0.5f, 0.4f, 0.65f, 0.7f},       // Snowboard
    {0.5f, 0.6f, 0.45f, 0.45f},      // Pupazzoneve
    {0.45f, 0.5f, 1.f, 1.f},         // Pinguini
    {0.4f, 0.5f, 0.375f, 0.85f},     // Pirati (the left pirate's design size for both)
}};
constexpr Layout kAstronaveNarrow = {0.5f, 0.15f, 0.5f, 0.6f};   // bands A and B
constexpr Layout kMostriNarrow = {0.3f, 0.5f, 0.4f, 0.4f};       // band A
constexpr engine::Size kPongoDesignSize = {1045.14f, 912.17f};

bool isToy(std::int32_t pimbora) { return pimbora >= 0 && pimbora < MainPage::kPimboraCount; }

std::array<std::optional<ToyTable::Maker>, MainPage::kPimboraCount>& installedMakers() {
    static auto* makers = [] {
        auto* created = new std::array<std::optional<ToyTable::Maker>, MainPage::kPimboraCount>();
        engine::addResetHook([] { ToyTable::clearInstalledMakers(); });
        return created;
    }();
    return *makers;
}

} // namespace

ToyTable::Shape ToyTable::shapeOf(std::int32_t pimbora) {
    switch (pimbora) {
    case MainPage::Macchinina:
    case MainPage::Treno:
    case MainPage::Robot: return Shape::Puzzle;
    case MainPage::Pirati: return Shape::Pirates;
    default: return Shape::Plain;
    }
}

ToyTable::Placement ToyTable::placementFor(std::int32_t pimbora, const engine::Size& window) {
    if (!isToy(pimbora)) return {};
    Layout layout = kLayouts[static_cast<std::size_t>(pimbora)];
    const VELDO_AspectBand::Band band = VELDO_AspectBand::bandFor(window);
    if (pimbora == MainPage::Astronave && (band == VELDO_AspectBand::Band::A || band == VELDO_AspectBand::Band::B)) {
        layout = kAstronaveNarrow;
    }
    if (pimbora == MainPage::Mostri && band == VELDO_AspectBand::Band::A) layout = kMostriNarrow;
    Placement placement;
    placement.position = {layout.x * window.width, layout.y * window.height};
    placement.a = layout.a;
    placement.b = layout.b;
    if (pimbora == MainPage::Pongo) placement.fixedSize = kPongoDesignSize;
    return placement;
}

float ToyTable::scaleFor(std::int32_t pimbora, const engine::Size& window, const engine::Size& designSize) {
    const Placement placement = placementFor(pimbora, window);
    const engine::Size size = placement.fixedSize.width > 0.f ? placement.fixedSize : designSize;
    if (size.width <= 0.f || size.height <= 0.f) {
        engine::logError("ToyTable: toy " + std::to_string(pimbora) + " has no design size; drawn at scale 1");
        return 1.f;
    }
    return std::min(placement.a * window.width / size.width, placement.b * window.height / size.height);
}

bool ToyTable::hasMaker(std::int32_t pimbora) {
    if (!isToy(pimbora)) return false;
    const auto& installed = installedMakers()[static_cast<std::size_t>(pimbora)];
    if (installed) return static_cast<bool>(*installed);
    return static_cast<bool>(builtInMaker(pimbora));
}

PimboraToy ToyTable::make(std::int32_t pimbora) {
    if (!isToy(pimbora)) return {};
    const auto& installed = installedMakers()[static_cast<std::size_t>(pimbora)];
    const Maker maker = installed ? *installed : builtInMaker(pimbora);
    if (!maker) {
        engine::logError("ToyTable: toy " + std::string(MainPage::trackingIdOf(pimbora)) + " is not built yet");
        return {};
    }
    PimboraToy built = maker();
    if (!built) engine::logError("ToyTable: toy " + std::string(MainPage::trackingIdOf(pimbora)) + " could not be made");
    const Shape shape = shapeOf(pimbora);
    if (built && ((shape == Shape::Puzzle) != (built.puzzle.get() != nullptr) ||
                  (shape == Shape::Pirates) != (built.buddy.get() != nullptr))) {
        engine::logError("ToyTable: the maker of toy " + std::string(MainPage::trackingIdOf(pimbora)) +
                         " does not give the row's shape");
        return {};
    }
    return built;
}

void ToyTable::installMaker(std::int32_t pimbora, Maker maker) {
    if (!isToy(pimbora)) return;
    installedMakers()[static_cast<std::size_t>(pimbora)] = std::move(maker);
}

void ToyTable::clearInstalledMakers() {
    for (auto& maker : installedMakers()) maker.reset();
}
