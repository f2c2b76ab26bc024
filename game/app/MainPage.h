#pragma once

#include <cstdint>

/// The game's only page.
class MainPage {
public:
    /// The toys that come out of the eggs; each enumerator is also the toy's tracking id.
    enum Pimboras : std::int32_t {
        Camion = 0,
        Pongo = 1,
        Pizza = 2,
        Gelato = 3,
        Bolle = 4,
        Neonato = 5,
        Orso = 6,
        Macchinina = 7,
        Ruspa = 8,
        Treno = 9,
        Robot = 10,
        Forno = 11,
        Bambola = 12,
        Astronave = 13,
        Mostri = 14,
        Snowboard = 15,
        Pupazzoneve = 16,
        Pinguini = 17,
        Pirati = 18,
    };
    static constexpr int kPimboraCount = 19;
    static constexpr std::int32_t kNoPimbora = -1;

    /// The tracking id of a toy: its enumerator's name, "Null" for any other value.
    [[nodiscard]] static const char* trackingIdOf(std::int32_t pimbora);
};
