#pragma once

#include "Ref.h"

#include <string>

/// What the parents' info layer signs an e-mail address up with. The outcome comes back on
/// "NOTIFY_ResponseMessage" as a `VELDO_NotifyResponse` with code 6000 (signed up already, or again),
/// 6001 (failure) or 6002 (a new sign-up). Main thread only.
/// Usage: `VELDO_NewsletterProvider::instance()->subscribe("parent@example.com");`
class VELDO_NewsletterProvider : public engine::Ref {
public:
    ~VELDO_NewsletterProvider() override = default;

    /// Starts a sign-up of `email`; the base does nothing.
    virtual void subscribe(const std::string& email);
    /// Sends the tags update of `email`; the base does nothing.
    virtual void updateData(const std::string& email);

    /// The process's provider: the installed one, else a `VELDO_MailChimpProvider` on the build's
    /// account, made on first use.
    [[nodiscard]] static VELDO_NewsletterProvider* instance();
    /// Makes `provider` (retained) the process's provider; null: the default again on next use. The
    /// engine's reset forgets it too.
    static void installInstance(VELDO_NewsletterProvider* provider);

    /// True when `email` holds no whitespace, control character or any of / ? # % \ (what could
    /// change a request's address or a log line).
    [[nodiscard]] static bool hasOnlySafeCharacters(const std::string& email);

protected:
    VELDO_NewsletterProvider() = default;
};
