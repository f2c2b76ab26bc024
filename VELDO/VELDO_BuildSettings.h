#pragma once

#include <cstddef>
#include <string>

/// Values the app must not carry built into its code, given by the build (CMake cache variables).
/// The addresses can be overridden at run time by the host (before the first request); reads and
/// overrides are thread-safe and return copies.
class VELDO_BuildSettings {
public:
    /// The application's package identifier (PIMBORA_APP_PACKAGE_ID): sent to the content server and
    /// used by the list readers to recognise entries that name this app.
    [[nodiscard]] static const std::string& appPackageId();

    /// Base URL of the maker's content server (PIMBORA_CONTENT_SERVER_BASE_URL), ending in "/"; the
    /// script names and the spreadsheet's path are appended to it.
    [[nodiscard]] static std::string contentServerBaseUrl();
    /// Replaces the content server's base URL for the rest of the process ("/" appended when missing).
    static void setContentServerBaseUrl(const std::string& url);

    /// The analytics-id service's script address used until the configuration names one
    /// (PIMBORA_ANALYTICS_ID_SCRIPT_URL), ending in "/".
    [[nodiscard]] static std::string analyticsIdScriptUrl();
    static void setAnalyticsIdScriptUrl(const std::string& url);

    /// The six-digit code (PIMBORA_SIMPLIFIED_GATE_CODE) that the remote configuration's code must equal
    /// for a caller that allows it to get the simplified parental gate.
    [[nodiscard]] static int simplifiedGateCode();

    /// The most pixels (width × height) a downloaded or cached picture may have
    /// (PIMBORA_REMOTE_PICTURE_MAX_PIXELS, 4096 × 4096 by default); a larger one is refused from its
    /// header, before it is decoded. Pass it to `engine::Image`'s capped loads.
    [[nodiscard]] static std::size_t remotePictureMaxPixels();

    /// The maker's support e-mail address (PIMBORA_SUPPORT_EMAIL) shown on the help page's contact button.
    [[nodiscard]] static const std::string& supportEmail();

    // The newsletter service's account. Empty by default: without an account key the sign-up fails
    // unsent. None of them is ever logged.
    /// Base address (PIMBORA_NEWSLETTER_BASE_URL) whose "{0}" the data-centre label of the key fills.
    [[nodiscard]] static const std::string& newsletterBaseUrl();
    /// The account key XOR-scrambled with the scramble key, in hexadecimal (PIMBORA_NEWSLETTER_API_KEY_SCRAMBLED).
    [[nodiscard]] static const std::string& newsletterScrambledApiKey();
    /// The scramble key (PIMBORA_NEWSLETTER_SCRAMBLE_KEY).
    [[nodiscard]] static const std::string& newsletterScrambleKey();
    /// The audience (list) identifier (PIMBORA_NEWSLETTER_LIST_ID).
    [[nodiscard]] static const std::string& newsletterListId();

    // The maker's pages, shown and opened by the parents' info layer.
    [[nodiscard]] static const std::string& makerInstagramUrl();    ///< PIMBORA_MAKER_INSTAGRAM_URL
    [[nodiscard]] static const std::string& makerFacebookAppUrl();  ///< PIMBORA_MAKER_FACEBOOK_APP_URL (app scheme)
    [[nodiscard]] static const std::string& makerFacebookWebUrl();  ///< PIMBORA_MAKER_FACEBOOK_WEB_URL
    [[nodiscard]] static const std::string& makerPrivacyUrl();      ///< PIMBORA_MAKER_PRIVACY_URL
    [[nodiscard]] static const std::string& makerSiteUrl();         ///< PIMBORA_MAKER_SITE_URL
    [[nodiscard]] static const std::string& makerSiteHost();        ///< PIMBORA_MAKER_SITE_HOST
    [[nodiscard]] static const std::string& makerNameAndYear();     ///< PIMBORA_MAKER_NAME_AND_YEAR
};
