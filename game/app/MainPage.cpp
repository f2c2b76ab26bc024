#include "MainPage.h"

#include <array>

namespace {

constexpr std::array<const char*, MainPage::kPimboraCount> kTrackingIds = {
    "Camion", "Pongo", "Pizza", "Gelato", "Bolle", "Neonato", "Orso", "Macchinina", "Ruspa", "Treno",
    "Robot", "Forno", "Bambola", "Astronave", "Mostri", "Snowboard", "Pupazzoneve", "Pinguini", "Pirati",
};

} // namespace

const char* MainPage::trackingIdOf(std::int32_t pimbora) {
    if (pimbora < 0 || pimbora >= kPimboraCount) return "Null";
    return kTrackingIds[static_cast<std::size_t>(pimbora)];
}
