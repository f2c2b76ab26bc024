/*
 * Signs an address up for a newsletter through a chain of HTTP requests, each started by the reply
 * to the one before. subscribe() resets the state and looks the member up; the reply decides
 * whether to create the member, set its status again, update its tags or stop. Address, tags and
 * flags stay in fields between the steps, so a provider follows one sign-up at a time, and a
 * counter drops replies that belong to an earlier one. The outcome goes out as a notification.
 */
#include "VELDO_MailChimpProvider.h"

#include "Clock.h"
#include "HttpClient.h"
#include "Log.h"
#include "NotificationCenter.h"
#include "VELDO_BuildSettings.h"
#include "VELDO_Crypto.h"
#include "VELDO_LocalizedString.h"
#include "VELDO_NotifyResponse.h"

#include <json/json.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <sstream>

namespace {

constexpr const char* kResponseMessage = "NOTIFY_ResponseMessage";
constexpr const char* kPendingStatus = "pending";
constexpr const char* kLogTag = "VELDO_MailChimpProvider: ";

std::string compact(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, value);
}

} // namespace

VELDO_MailChimpProvider* VELDO_MailChimpProvider::create() {
    Account account;
    account.baseUrl = VELDO_BuildSettings::newsletterBaseUrl();
    account.listId = VELDO_BuildSettings::newsletterListId();
    const std::optional<std::string> scrambled = VELDO_Crypto::fromHex(VELDO_BuildSettings::newsletterScrambledApiKey());
    // A key that cannot be decoded or unscrambled is logged but still yields a provider; its key
    // stays empty and subscribe() answers with an error.
    if (!scrambled) {
        engine::logError(std::string(kLogTag) + "the scrambled account key is not hexadecimal");
    } else if (!scrambled->empty()) {
        const std::optional<std::string> key = VELDO_Crypto::encryptDecrypt(*scrambled, VELDO_BuildSettings::newsletterScrambleKey());
        if (key) account.apiKey = *key;
        else engine::logError(std::string(kLogTag) + "the account key has no scramble key");
    }
    return create(std::move(account));
}

// Returned autoreleased: a caller that keeps the provider must retain it, though a request under
// way holds its own reference.
VELDO_MailChimpProvider* VELDO_MailChimpProvider::create(Account account) {
    auto* provider = new VELDO_MailChimpProvider(std::move(account));
    provider->autorelease();
    return provider;
}

VELDO_MailChimpProvider::VELDO_MailChimpProvider(Account account)
    : m_apiKey(std::move(account.apiKey)), m_listId(std::move(account.listId)), m_baseUrl(std::move(account.baseUrl)) {
    // Read once, so a later change of the device language does not reach an existing provider.
    const char* language = currentLanguage();
    m_language = language ? language : "";
}

// Fills {0} with the part of the key after its last dash, and {1}, {2} and so on with the
// parameters. Key "abc-us1", template "{0}/{1}" and the one parameter "L" give "us1/L". A key
// ending in a dash, or a number the template lacks, gives no address. Just the first occurrence of
// a number is replaced.
std::optional<std::string> VELDO_MailChimpProvider::buildUrl(const std::string& urlTemplate, const std::string& apiKey,
                                                             const std::vector<std::string>& parameters) {
    const std::size_t dash = apiKey.rfind('-');
    const std::string label = dash == std::string::npos ? apiKey : apiKey.substr(dash + 1);
    if (label.empty()) return std::nullopt;
    std::vector<std::string> all{label};
    all.insert(all.end(), parameters.begin(), parameters.end());
    std::string url = urlTemplate;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const std::string placeholder = "{" + std::to_string(i) + "}";
        const std::size_t at = url.find(placeholder);
        if (at == std::string::npos) return std::nullopt;
        url.replace(at, placeholder.size(), all[i]);
    }
    return url;
}

std::string VELDO_MailChimpProvider::getCurrentTimeISO8601() {
    const std::time_t now = static_cast<std::time_t>(engine::Clock::secondsSinceEpoch());
    std::tm utc{};
    // The pattern below ends in a literal Z, so the time must be broken down as UTC, not local
    // time; second 0 gives 1970-01-01T00:00:00Z.
    gmtime_r(&now, &utc);
    char text[32];
    const std::size_t length = std::strftime(text, sizeof text, "%FT%TZ", &utc);
    return std::string(text, length);
}

// The service identifies a member by the MD5 of the lower-cased address, so letter case makes no
// difference to which record is found. Just A to Z are converted, whatever the locale; other bytes
// pass unchanged.
std::string VELDO_MailChimpProvider::subscriberId(const std::string& email) {
    std::string lower = email;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return VELDO_Crypto::md5Hex(lower);
}

// Builds the body from the fields, so callers set address, status and timestamp first. Tags are
// plain strings for a new member but name and status pairs in a tag update, and a status update
// carries none.
std::string VELDO_MailChimpProvider::jsonifyParameters(NewsletterRequest kind) const {
    Json::Value body(Json::objectValue);
    body["email_address"] = m_email;
    switch (kind) {
    case NEW_MEMBER: {
        Json::Value tags(Json::arrayValue);
        for (const std::string& tag : m_appTags) tags.append(tag);
        body["tags"] = tags;
        body["status"] = m_memberStatus;
        body["language"] = m_language;
        body["timestamp_signup"] = m_signupTimestamp;
        break;
    }
    case TAGS_UPDATE: {
        Json::Value tags(Json::arrayValue);
        auto add = [&tags](const std::string& name, const char* status) {
            Json::Value tag(Json::objectValue);
            tag["name"] = name;
            tag["status"] = status;
            tags.append(tag);
        };
        for (const std::string& tag : m_appTags) add(tag, "active");
        // Switches off tags the member has but the app does not: app tags A and B with member tags
        // B and C give A and B active, C inactive. When the lookup read no member tags, nothing is
        // switched off.
        for (const std::string& tag : m_memberTags) {
            if (std::find(m_appTags.begin(), m_appTags.end(), tag) == m_appTags.end()) add(tag, "inactive");
        }
        body["tags"] = tags;
        break;
    }
    case STATUS_UPDATE:
        body["status"] = m_memberStatus;
        body["language"] = m_language;
        body["timestamp_signup"] = m_signupTimestamp;
        break;
    }
    return compact(body);
}

void VELDO_MailChimpProvider::post(int code) const {
    engine::NotificationCenter::getInstance().postNotification(
        kResponseMessage, VELDO_NotifyResponse::create(static_cast<enNotifyResponse>(code), nullptr));
}

void VELDO_MailChimpProvider::subscribe(const std::string& email) {
    ++m_signUp;   // whatever an earlier sign-up still waits for is stale from now on
    m_email = email;
    // Cleared so that nothing from an earlier sign-up shapes this one. m_newSubscriber stays true
    // unless the lookup finds the member subscribed.
    m_memberTags.clear();
    m_newSubscriber = true;
    m_tagsUpdateFollows = false;
    if (m_apiKey.empty()) {
        engine::logError(std::string(kLogTag) + "no account key is configured; the sign-up is not sent");
        // Posted before subscribe() returns, so an observer must be registered before the call.
        post(NOTIFY_RESPONSE_NEWSLETTER_ERROR);
        return;
    }
    if (email.empty() || !hasOnlySafeCharacters(email)) {
        engine::logError(std::string(kLogTag) + "the address holds characters that are not accepted");
        post(NOTIFY_RESPONSE_NEWSLETTER_ERROR);
        return;
    }
    sendRequest(buildUrl(m_baseUrl + kLookupPath, m_apiKey, {m_listId, subscriberId(email)}), Method::Get, "", kTagLookup);
}

void VELDO_MailChimpProvider::subscribeNewMember(const std::string& email) {
    m_email = email;
    // With this status the service asks the address for confirmation before it counts as
    // subscribed.
    m_memberStatus = kPendingStatus;
    m_signupTimestamp = getCurrentTimeISO8601();
    sendRequest(buildUrl(m_baseUrl + kNewMemberPath, m_apiKey, {m_listId}), Method::Post,
                jsonifyParameters(NEW_MEMBER), kTagMemberOrTags);
}

// Addresses an existing member by its id. The body has no tags; the update that follows the reply
// brings those.
void VELDO_MailChimpProvider::updateMemberStatus(const std::string& email) {
    m_email = email;
    m_memberStatus = kPendingStatus;
    m_signupTimestamp = getCurrentTimeISO8601();
    sendRequest(buildUrl(m_baseUrl + kStatusPath, m_apiKey, {m_listId, subscriberId(email)}), Method::Put,
                jsonifyParameters(STATUS_UPDATE), kTagStatus);
}

// Shares its request tag with the new-member request, so onUpdateReply goes by m_tagsUpdateFollows
// to know whether a step is left.
void VELDO_MailChimpProvider::updateData(const std::string& email) {
    m_email = email;   // the body and the address name the same member
    sendRequest(buildUrl(m_baseUrl + kTagsPath, m_apiKey, {m_listId, subscriberId(email)}), Method::Post,
                jsonifyParameters(TAGS_UPDATE), kTagMemberOrTags);
}

void VELDO_MailChimpProvider::sendRequest(const std::optional<std::string>& url, Method method, const std::string& body,
                                          const char* tag) {
    if (!url) {
        engine::logError(std::string(kLogTag) + "the request address could not be built; nothing is sent");
        post(NOTIFY_RESPONSE_NEWSLETTER_ERROR);
        return;
    }
    engine::HttpRequest request;
    request.url = *url;
    request.method = method == Method::Get    ? engine::HttpRequest::Method::Get
                     : method == Method::Post ? engine::HttpRequest::Method::Post
                                              : engine::HttpRequest::Method::Put;
    request.tag = tag;
    request.headers = {"Content-Type:application/json", "Authorization:apikey " + m_apiKey};
    request.body = body;
    engine::RefPtr<VELDO_MailChimpProvider> self(this);   // kept until the reply
    // Copied by value, so the callback compares the count at sending time with the current one. If
    // subscribe() runs again while sign-up 1 waits, 1 no longer equals 2 and the reply is dropped
    // before it can touch the new sign-up's fields.
    const std::uint64_t signUp = m_signUp;
    request.callback = [self, signUp](engine::HttpClient* client, engine::HttpResponse* response) {
        if (signUp != self->m_signUp) {
            engine::logInfo(std::string(kLogTag) + "a reply of an earlier sign-up is dropped");
            return;
        }
        self->onHttpRequestCompleted(client, response);
    };
    engine::HttpClient::getInstance()->send(std::move(request));
}

void VELDO_MailChimpProvider::onHttpRequestCompleted(engine::HttpClient*, engine::HttpResponse* response) {
    if (!response) return;
    const std::string& tag = response->getTag();
    if (tag == kTagLookup) {
        onLookupReply(*response);
    } else if (tag == "1002" || tag == kTagMemberOrTags || tag == kTagStatus) {
        onUpdateReply(*response);
    }
}

void VELDO_MailChimpProvider::readMemberTags(const Json::Value& record) {
    m_memberTags.clear();
    const Json::Value& tags = record["tags"];
    if (!tags.isArray()) return;
    for (const Json::Value& tag : tags) {
        // The object check comes first because jsoncpp refuses access by name on other kinds of
        // value. Entries without a string name are skipped.
        if (tag.isObject() && tag["name"].isString()) m_memberTags.push_back(tag["name"].asString());
    }
}

void VELDO_MailChimpProvider::onLookupReply(const engine::HttpResponse& response) {
    const long code = response.getResponseCode();
    // Here 404 means that the list has no such member, so it starts a new membership and is not an
    // error.
    if (code == 404) {
        subscribeNewMember(m_email);
        return;
    }
    if (code != 200) {
        engine::logWarning(std::string(kLogTag) + "the member lookup failed with code " + std::to_string(code));
        post(NOTIFY_RESPONSE_NEWSLETTER_ERROR);
        return;
    }
    Json::Value record;
    std::string errors;
    const std::string& data = response.getResponseData();
    const std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    // A valid document that is not an object is refused too, since the fields below are read by
    // name.
    if (!reader->parse(data.data(), data.data() + data.size(), &record, &errors) || !record.isObject()) {
        engine::logError(std::string(kLogTag) + "Failed to parse the member record: " + errors);
        post(NOTIFY_RESPONSE_NEWSLETTER_ERROR);
        return;
    }
    const std::string status = record["status"].isString() ? record["status"].asString() : "";
    if (status == "archived") {
        // The old tags are read now, while the record is at hand, so the later tag update can
        // switch off those the app does not use.
        readMemberTags(record);
        m_tagsUpdateFollows = true;
        subscribeNewMember(m_email);
    } else if (status == "subscribed") {
        // Makes the final code "already". The record's tags are not read on this path, so the
        // update activates the app's tags and lists none as inactive.
        m_newSubscriber = false;
        updateData(m_email);
    } else if (status == "unsubscribed") {
        readMemberTags(record);
        m_tagsUpdateFollows = true;
        updateMemberStatus(m_email);
    } else if (status == kPendingStatus) {
        post(NOTIFY_RESPONSE_NEWSLETTER_ALREADY);
    } else {
        // A status this app does not handle (such as "cleaned") must not leave the caller waiting.
        engine::logWarning(std::string(kLogTag) + "the member record has a status this app does not handle");
        post(NOTIFY_RESPONSE_NEWSLETTER_ERROR);
    }
}

void VELDO_MailChimpProvider::onUpdateReply(const engine::HttpResponse& response) {
    const long code = response.getResponseCode();
    if (code != 200 && code != 204) {
        engine::logWarning(std::string(kLogTag) + "a member update failed with code " + std::to_string(code));
        m_tagsUpdateFollows = false;
        post(NOTIFY_RESPONSE_NEWSLETTER_ERROR);
        return;
    }
    if (m_tagsUpdateFollows) {   // the member is back: now its tags, and one code at the end
        // Cleared before the request goes out; otherwise the reply to the tag update would start
        // another one, without end.
        m_tagsUpdateFollows = false;
        updateData(m_email);
        return;
    }
    post(m_newSubscriber ? NOTIFY_RESPONSE_NEWSLETTER_SUBSCRIBED : NOTIFY_RESPONSE_NEWSLETTER_ALREADY);
}
