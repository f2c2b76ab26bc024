/*
 * Builds autoreleased payloads: whoever needs one beyond the current pool must retain it, and its
 * object pointer stays borrowed.
 */
#include "VELDO_NotifyResponse.h"

VELDO_NotifyResponse* VELDO_NotifyResponse::create(enNotifyResponse response, engine::Ref* object) {
    auto* payload = new VELDO_NotifyResponse();
    payload->init(response, object);
    payload->autorelease();
    return payload;
}

bool VELDO_NotifyResponse::init(enNotifyResponse response, engine::Ref* object) {
    m_response = response;
    m_object = object;
    return true;
}
