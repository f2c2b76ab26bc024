#pragma once

#include <array>
#include <string>

/// Names and paths of downloaded pictures in the picture (writable) directory. Every name comes
/// from server data, so it is built only from a bare base name of safe characters ([A-Za-z0-9._-],
/// not starting with ".") and an image extension the engine can save (.png, .jpg, .jpeg, kept in
/// lower case). Anything else is refused with a logged warning and gives "", which callers treat
/// exactly like a record without a picture. Each list keeps its pictures in a folder of its own, so
/// equal names of two lists never meet. Pure functions; safe on any thread.
class VELDO_SafeFileName {
public:
    /// The lists whose pictures are downloaded; each has its own folder.
    enum class List { promotion, banner, catalogue, appCatalogue };
    static constexpr std::array<List, 4> kLists = {List::promotion, List::banner, List::catalogue,
                                                   List::appCatalogue};

    /// `stem` + the extension of the picture at `url` ("N" + ".../promo.JPG?v=2" → "N.jpg").
    /// "" when `stem` is empty (no log: such records are expected) or when either part is refused.
    [[nodiscard]] static std::string forRecord(const std::string& stem, const std::string& url);

    /// The last part of the path of `url` (query and fragment dropped; the whole text when it has
    /// no "/"), as catalogue pictures are named: ".../icons/app1.png" → "app1.png". "" when `url` is
    /// empty (no log) or the name is refused.
    [[nodiscard]] static std::string forUrl(const std::string& url);

    /// True when `fileName` is a bare, safe picture name as the two builders above make them.
    [[nodiscard]] static bool isSafe(const std::string& fileName);

    /// The list's folder in `directory` (which ends in "/"), ending in "/": "<directory>pictures_adv/".
    /// Nothing creates it but the code that saves a picture there.
    [[nodiscard]] static std::string folderIn(const std::string& directory, List list);

    /// The list's folder in `directory` + `fileName` when the name is safe, else "" (logged): the
    /// only way a picture's full path is made, so nothing is ever written outside the list's folder.
    [[nodiscard]] static std::string pathIn(const std::string& directory, List list, const std::string& fileName);
};
