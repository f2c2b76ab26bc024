#pragma once

#include "Ref.h"

/// Result codes carried by `VELDO_NotifyResponse`. The numbers are what observers compare against.
enum enNotifyResponse : int {
    NOTIFY_RESPONSE_NONE = -1,

    // "NOTIFY_ResponseMessage": photo share results (the Java kinds 0, 2 and 1, in this order).
    NOTIFY_RESPONSE_SHARE_KIND_0 = 2000,
    NOTIFY_RESPONSE_SHARE_KIND_2 = 2001,
    NOTIFY_RESPONSE_SHARE_KIND_1 = 2002,

    // "NOTIFY_Facebook": social network results.
    NOTIFY_RESPONSE_SOCIAL_300 = 3000,
    NOTIFY_RESPONSE_SOCIAL_USER_CLEARED = 3001,
    NOTIFY_RESPONSE_SOCIAL_USER_FILLED = 3002,
    NOTIFY_RESPONSE_SOCIAL_303 = 3003,
    NOTIFY_RESPONSE_SOCIAL_304 = 3004,
    NOTIFY_RESPONSE_SOCIAL_FRIENDS = 3005,

    // "NOTIFY_ResponseMessage": further platform results (the Java kinds 600 to 603).
    NOTIFY_RESPONSE_PLATFORM_600 = 4000,
    NOTIFY_RESPONSE_PLATFORM_601 = 4001,
    NOTIFY_RESPONSE_PLATFORM_602 = 4002,
    NOTIFY_RESPONSE_PLATFORM_603 = 4003,

    // "NOTIFY_OnDemandResources": downloadable asset packs.
    NOTIFY_RESPONSE_ASSET_PACK_READY = 5000, ///< the object is the pack name (engine::StringObject)
    NOTIFY_RESPONSE_ASSET_PACK_FAILED = 5001,
    NOTIFY_RESPONSE_ASSET_PACK_LOW_SPACE = 5002,

    // "NOTIFY_ResponseMessage": newsletter sign-up.
    NOTIFY_RESPONSE_NEWSLETTER_ALREADY = 6000,
    NOTIFY_RESPONSE_NEWSLETTER_ERROR = 6001,
    NOTIFY_RESPONSE_NEWSLETTER_SUBSCRIBED = 6002,
};

/// The payload of a platform-result notification: a result code and an optional object that the
/// payload does not retain (it lives at least as long as the synchronous post). Main thread.
/// Usage: `center.postNotification("NOTIFY_Facebook", VELDO_NotifyResponse::create(code, nullptr));`
class VELDO_NotifyResponse : public engine::Ref {
public:
    /// A new autoreleased payload holding both.
    static VELDO_NotifyResponse* create(enNotifyResponse response, engine::Ref* object);

    VELDO_NotifyResponse() = default;

    virtual bool init(enNotifyResponse response, engine::Ref* object); ///< stores both; true
    [[nodiscard]] virtual enNotifyResponse getResponse() const { return m_response; }
    virtual void setResponse(enNotifyResponse response) { m_response = response; }
    [[nodiscard]] virtual engine::Ref* getObject() const { return m_object; }
    virtual void setObject(engine::Ref* object) { m_object = object; }

private:
    enNotifyResponse m_response = NOTIFY_RESPONSE_NONE;
    engine::Ref* m_object = nullptr; // not retained
};
