#pragma once

#include "VELDO_NewsletterProvider.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class HttpClient;
class HttpResponse;
} // namespace engine
namespace Json {
class Value;
} // namespace Json

/// The newsletter sign-up on the newsletter service's REST interface (version 3.0) through the
/// engine's HTTP client: the member record is looked up, then the member is created, re-activated or
/// has its tags updated as the record requires, and one outcome code is posted per sign-up. Members
/// are addressed by the service's subscriber id, the MD5 of the lower-cased address, so the address
/// itself never goes into a request's path. The account key travels only in the Authorization header
/// (never logged); without a key, or for an address holding unsafe characters, the sign-up fails
/// without sending anything. Replies of an earlier sign-up arriving after a new one began are dropped.
/// Main thread only.
class VELDO_MailChimpProvider : public VELDO_NewsletterProvider {
public:
    /// The service account: base address with "{0}" for the key's data-centre label, key, list id.
    struct Account {
        std::string baseUrl;
        std::string apiKey;
        std::string listId;
    };

    /// Kinds of request body (`jsonifyParameters`).
    enum NewsletterRequest { NEW_MEMBER = 0, TAGS_UPDATE = 1, STATUS_UPDATE = 2 };

    static constexpr const char* kLookupPath = "/3.0/lists/{1}/members/{2}?fields=status,tags";
    static constexpr const char* kNewMemberPath = "/3.0/lists/{1}/members";
    static constexpr const char* kTagsPath = "/3.0/lists/{1}/members/{2}/tags";
    static constexpr const char* kStatusPath = "/3.0/lists/{1}/members/{2}";
    static constexpr const char* kTagLookup = "1001";
    static constexpr const char* kTagMemberOrTags = "1003";
    static constexpr const char* kTagStatus = "1004";

    /// On the build's account (the key unscrambled from the build settings); autoreleased.
    static VELDO_MailChimpProvider* create();
    /// On `account`; autoreleased.
    static VELDO_MailChimpProvider* create(Account account);

    void subscribe(const std::string& email) override;
    /// The tags update of `email` (this app's tags active, the member's other tags inactive).
    void updateData(const std::string& email) override;
    /// The new-member request (status "pending").
    void subscribeNewMember(const std::string& email);
    /// The status update back to "pending".
    void updateMemberStatus(const std::string& email);

    /// `urlTemplate` with "{0}" replaced by the data-centre label of `apiKey` (after its last "-", all
    /// of it when there is none) and "{1}", "{2}", … by `parameters` in order. None when the label is
    /// empty or a placeholder is missing: such an address is never sent.
    [[nodiscard]] static std::optional<std::string> buildUrl(const std::string& urlTemplate, const std::string& apiKey,
                                                             const std::vector<std::string>& parameters);
    /// The compact JSON body of one request kind for the current sign-up.
    [[nodiscard]] std::string jsonifyParameters(NewsletterRequest kind) const;
    /// Now in UTC as "YYYY-MM-DDTHH:MM:SSZ" (`engine::Clock`).
    [[nodiscard]] static std::string getCurrentTimeISO8601();
    /// The service's subscriber id of `email`: the MD5 of its lower-cased form, in hexadecimal.
    [[nodiscard]] static std::string subscriberId(const std::string& email);

    [[nodiscard]] const std::string& getEmail() const { return m_email; }
    [[nodiscard]] const std::vector<std::string>& getMemberTags() const { return m_memberTags; }
    [[nodiscard]] bool getNewSubscriber() const { return m_newSubscriber; }
    [[nodiscard]] const std::string& getLanguage() const { return m_language; }

protected:
    explicit VELDO_MailChimpProvider(Account account);

private:
    enum class Method { Get, Post, Put };
    void sendRequest(const std::optional<std::string>& url, Method method, const std::string& body, const char* tag);
    void onHttpRequestCompleted(engine::HttpClient* client, engine::HttpResponse* response);
    void onLookupReply(const engine::HttpResponse& response);
    void onUpdateReply(const engine::HttpResponse& response);
    void readMemberTags(const Json::Value& record);
    void post(int code) const;

    std::string m_apiKey;             // never logged
    std::string m_listId;
    std::string m_baseUrl;
    std::string m_email;
    std::string m_memberStatus;
    std::string m_language;
    std::string m_signupTimestamp;
    std::vector<std::string> m_appTags{"Pimbora", "android"};
    std::vector<std::string> m_memberTags;
    bool m_newSubscriber = true;
    bool m_tagsUpdateFollows = false;  // a re-activation waits for its success before the tags update
    std::uint64_t m_signUp = 0;        // counts sign-ups; a reply of an earlier one is stale
};
