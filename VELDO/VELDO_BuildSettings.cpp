/*
 * Turns the macros given by the build into values that the rest of the program reads at run time;
 * a macro left undefined stops the compilation. The two addresses that can be replaced live in one
 * shared object behind a mutex and are handed out as copies, so an override reaches later reads
 * but not strings already returned. The string settings without a setter are built on their first
 * call and returned by reference to objects that are never freed. No set-up call is needed before
 * reading.
 */
#include "VELDO_BuildSettings.h"

#include <mutex>

#ifndef PIMBORA_APP_PACKAGE_ID
#error "PIMBORA_APP_PACKAGE_ID is set by the build"
#endif
#ifndef PIMBORA_CONTENT_SERVER_BASE_URL
#error "PIMBORA_CONTENT_SERVER_BASE_URL is set by the build"
#endif
#ifndef PIMBORA_ANALYTICS_ID_SCRIPT_URL
#error "PIMBORA_ANALYTICS_ID_SCRIPT_URL is set by the build"
#endif
#ifndef PIMBORA_SUPPORT_EMAIL
#error "PIMBORA_SUPPORT_EMAIL is set by the build"
#endif
#ifndef PIMBORA_SIMPLIFIED_GATE_CODE
#error "PIMBORA_SIMPLIFIED_GATE_CODE is set by the build"
#endif
#ifndef PIMBORA_NEWSLETTER_BASE_URL
#error "PIMBORA_NEWSLETTER_BASE_URL is set by the build"
#endif
#ifndef PIMBORA_NEWSLETTER_API_KEY_SCRAMBLED
#error "PIMBORA_NEWSLETTER_API_KEY_SCRAMBLED is set by the build"
#endif
#ifndef PIMBORA_NEWSLETTER_SCRAMBLE_KEY
#error "PIMBORA_NEWSLETTER_SCRAMBLE_KEY is set by the build"
#endif
#ifndef PIMBORA_NEWSLETTER_LIST_ID
#error "PIMBORA_NEWSLETTER_LIST_ID is set by the build"
#endif
#ifndef PIMBORA_MAKER_INSTAGRAM_URL
#error "PIMBORA_MAKER_INSTAGRAM_URL is set by the build"
#endif
#ifndef PIMBORA_MAKER_FACEBOOK_APP_URL
#error "PIMBORA_MAKER_FACEBOOK_APP_URL is set by the build"
#endif
#ifndef PIMBORA_MAKER_FACEBOOK_WEB_URL
#error "PIMBORA_MAKER_FACEBOOK_WEB_URL is set by the build"
#endif
#ifndef PIMBORA_MAKER_PRIVACY_URL
#error "PIMBORA_MAKER_PRIVACY_URL is set by the build"
#endif
#ifndef PIMBORA_MAKER_SITE_URL
#error "PIMBORA_MAKER_SITE_URL is set by the build"
#endif
#ifndef PIMBORA_MAKER_SITE_HOST
#error "PIMBORA_MAKER_SITE_HOST is set by the build"
#endif
#ifndef PIMBORA_REMOTE_PICTURE_MAX_PIXELS
#error "PIMBORA_REMOTE_PICTURE_MAX_PIXELS is set by the build"
#endif
#ifndef PIMBORA_MAKER_NAME_AND_YEAR
#error "PIMBORA_MAKER_NAME_AND_YEAR is set by the build"
#endif

namespace {

// The mutex guards both strings, so every read or write of either must hold it. They are stored
// exactly as given; the closing slash is added on reading.
struct Addresses {
    std::mutex mutex;
    std::string contentServerBaseUrl = PIMBORA_CONTENT_SERVER_BASE_URL;
    std::string analyticsIdScriptUrl = PIMBORA_ANALYTICS_ID_SCRIPT_URL;
};

// The local static is initialised once, even when several threads make the first call together, so
// the mutex itself needs no earlier set-up.
Addresses& addresses() {
    static Addresses* value = new Addresses; // never destroyed: workers may read at exit
    return *value;
}

// Works on its own copy, so the stored address is not altered. "a/b" becomes "a/b/" and "a/b/"
// stays as it is. An empty address stays empty: the test keeps back() from being called on an
// empty string and "/" from passing for an address.
std::string withTrailingSlash(std::string url) {
    if (!url.empty() && url.back() != '/') url.push_back('/');
    return url;
}

} // namespace

// The reference stays valid for the whole process, so callers may keep it without copying.
const std::string& VELDO_BuildSettings::appPackageId() {
    static const std::string* value = new std::string(PIMBORA_APP_PACKAGE_ID); // never destroyed: workers
    return *value;
}

std::string VELDO_BuildSettings::contentServerBaseUrl() {
    // The lock lasts until the function returns, and the copy is made before that, so a concurrent
    // override cannot change the string while it is being read.
    std::lock_guard lock(addresses().mutex);
    return withTrailingSlash(addresses().contentServerBaseUrl);
}

// Takes effect from the next read. An empty string is stored like any other and does not bring
// back the address given by the build.
void VELDO_BuildSettings::setContentServerBaseUrl(const std::string& url) {
    std::lock_guard lock(addresses().mutex);
    addresses().contentServerBaseUrl = url;
}

std::string VELDO_BuildSettings::analyticsIdScriptUrl() {
    // Shares its mutex with the content server's address. The mutex is not recursive, so code
    // holding it must not call another of these accessors.
    std::lock_guard lock(addresses().mutex);
    return withTrailingSlash(addresses().analyticsIdScriptUrl);
}

void VELDO_BuildSettings::setAnalyticsIdScriptUrl(const std::string& url) {
    std::lock_guard lock(addresses().mutex);
    addresses().analyticsIdScriptUrl = url;
}

int VELDO_BuildSettings::simplifiedGateCode() {
    // Given as text so that a code with a leading zero is not read as octal; the build checks the digits.
    static const int value = [] {
        // Builds the number digit by digit: "0427" goes through 0, 4, 42 and 427. Six digits give
        // at most 999999, which fits an int.
        int code = 0;
        // The terminating zero is not a digit, so it ends the loop too; text that does not start
        // with a digit gives 0.
        for (const char* digit = PIMBORA_SIMPLIFIED_GATE_CODE; *digit >= '0' && *digit <= '9'; ++digit)
            code = code * 10 + (*digit - '0');
        return code;
    }();
    return value;
}

const std::string& VELDO_BuildSettings::supportEmail() {
    static const std::string* value = new std::string(PIMBORA_SUPPORT_EMAIL); // never destroyed, like the others
    return *value;
}

// Values read once and never destroyed, like the others.

const std::string& VELDO_BuildSettings::newsletterBaseUrl() {
    static const std::string* value = new std::string(PIMBORA_NEWSLETTER_BASE_URL);
    return *value;
}

// Returned just as the build gave it, still scrambled; a caller has to decode it together with the
// scramble key.
const std::string& VELDO_BuildSettings::newsletterScrambledApiKey() {
    static const std::string* value = new std::string(PIMBORA_NEWSLETTER_API_KEY_SCRAMBLED);
    return *value;
}

const std::string& VELDO_BuildSettings::newsletterScrambleKey() {
    static const std::string* value = new std::string(PIMBORA_NEWSLETTER_SCRAMBLE_KEY);
    return *value;
}

const std::string& VELDO_BuildSettings::newsletterListId() {
    static const std::string* value = new std::string(PIMBORA_NEWSLETTER_LIST_ID);
    return *value;
}

const std::string& VELDO_BuildSettings::makerInstagramUrl() {
    static const std::string* value = new std::string(PIMBORA_MAKER_INSTAGRAM_URL);
    return *value;
}

const std::string& VELDO_BuildSettings::makerFacebookAppUrl() {
    static const std::string* value = new std::string(PIMBORA_MAKER_FACEBOOK_APP_URL);
    return *value;
}

const std::string& VELDO_BuildSettings::makerFacebookWebUrl() {
    static const std::string* value = new std::string(PIMBORA_MAKER_FACEBOOK_WEB_URL);
    return *value;
}

const std::string& VELDO_BuildSettings::makerPrivacyUrl() {
    static const std::string* value = new std::string(PIMBORA_MAKER_PRIVACY_URL);
    return *value;
}

const std::string& VELDO_BuildSettings::makerSiteUrl() {
    static const std::string* value = new std::string(PIMBORA_MAKER_SITE_URL);
    return *value;
}

// Comes from its own macro and is not derived from the site URL, so a build that changes one has
// to change the other for them to agree.
const std::string& VELDO_BuildSettings::makerSiteHost() {
    static const std::string* value = new std::string(PIMBORA_MAKER_SITE_HOST);
    return *value;
}

const std::string& VELDO_BuildSettings::makerNameAndYear() {
    static const std::string* value = new std::string(PIMBORA_MAKER_NAME_AND_YEAR);
    return *value;
}

std::size_t VELDO_BuildSettings::remotePictureMaxPixels() {
    // The parentheses enclose the whole macro, so a product would be computed in its own type
    // before the conversion: 4096 * 4096 is 16777216, which fits an int.
    return static_cast<std::size_t>(PIMBORA_REMOTE_PICTURE_MAX_PIXELS);
}
