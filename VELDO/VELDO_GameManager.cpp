/*
 * Keeps the process's one scene factory in an owning slot and turns version texts into whole
 * numbers. The other methods are the base's answers for a game that has installed no factory.
 */
#include "VELDO_GameManager.h"

#include "Log.h"

#include <cctype>
#include <climits>

std::unique_ptr<VELDO_GameManager>& VELDO_GameManager::instanceSlot() {
    static auto* slot = new std::unique_ptr<VELDO_GameManager>(); // lives until the process ends
    return *slot;
}

VELDO_GameManager* VELDO_GameManager::sharedInstance() {
    auto& slot = instanceSlot();
    if (!slot) slot = std::make_unique<VELDO_GameManager>();
    return slot.get();
}

// Ownership passes to the slot, which deletes the factory it held before; pointers obtained
// earlier from sharedInstance() then dangle.
void VELDO_GameManager::installSharedInstance(VELDO_GameManager* manager) { instanceSlot().reset(manager); }

int VELDO_GameManager::getVersionNumber(const std::string& version) {
    std::string text = version;
    if (text.size() == 3) text += ".0";
    std::string digits;
    for (char c : text)
        if (c != '.') digits += c;
    // Read the leading decimal digits; a text that is not a number (or overflows) gives 0 with a log,
    // never a throw.
    long long value = 0;
    std::size_t i = 0;
    for (; i < digits.size() && std::isdigit(static_cast<unsigned char>(digits[i])); ++i) {
        value = value * 10 + (digits[i] - '0');
        // Tested after every digit, so the wider type cannot overflow either. Reading stops at the
        // first non-digit: "1.2b3" gives 12.
        if (value > INT_MAX) {
            engine::logWarning("VELDO_GameManager: version '" + version + "' is too large");
            return 0;
        }
    }
    if (i == 0) {
        engine::logWarning("VELDO_GameManager: version '" + version + "' is not a number");
        return 0;
    }
    return static_cast<int>(value);
}

engine::Scene* VELDO_GameManager::getScene(int, bool) { return nullptr; }

int VELDO_GameManager::getMainScene() { return 0; }
