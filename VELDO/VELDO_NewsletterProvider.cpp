/*
 * Keeps one process-wide provider in a slot that is filled on demand, replaced by an install and
 * emptied by the engine's reset. The base sign-up calls do nothing, so real work comes from an
 * override.
 */
#include "VELDO_NewsletterProvider.h"

#include "EngineReset.h"
#include "VELDO_MailChimpProvider.h"

namespace {

engine::RefPtr<VELDO_NewsletterProvider>& installed() {
    static auto* value = new engine::RefPtr<VELDO_NewsletterProvider>;   // never destroyed
    [[maybe_unused]] static const bool hooked = [] {
        engine::addResetHook([] { installed().reset(); });
        return true;
    }();
    return *value;
}

} // namespace

void VELDO_NewsletterProvider::subscribe(const std::string&) {}

void VELDO_NewsletterProvider::updateData(const std::string&) {}

VELDO_NewsletterProvider* VELDO_NewsletterProvider::instance() {
    engine::RefPtr<VELDO_NewsletterProvider>& provider = installed();
    if (!provider) provider.reset(VELDO_MailChimpProvider::create());
    return provider.get();
}

void VELDO_NewsletterProvider::installInstance(VELDO_NewsletterProvider* provider) {
    installed().reset(provider);
}

bool VELDO_NewsletterProvider::hasOnlySafeCharacters(const std::string& email) {
    for (const char c : email) {
        // Unsigned, so bytes of UTF-8 letters such as 0xC3 pass; as a negative char they would
        // compare below 0x20 and be refused.
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20u || byte == 0x7Fu) return false;   // controls and whitespace
        switch (c) {
        case '/': case '?': case '#': case '%': case '\\': return false;
        default: break;
        }
    }
    return true;
}
