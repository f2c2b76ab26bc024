/*
 * Finds the page two parents above a toy, and posts the notification that asks the kid for a face,
 * sending a null text as an empty string.
 */
#include "KidReaction.h"

#include "Node.h"
#include "NotificationCenter.h"
#include "StringObject.h"

KidReaction* KidReaction::forToy(const engine::Node* toy) {
    if (!toy || !toy->getParent()) return nullptr;
    return dynamic_cast<KidReaction*>(toy->getParent()->getParent());
}

void KidReaction::postKidExpression(const char* text) {
    engine::NotificationCenter::getInstance().postNotification(NOTIFY_KID_EXPRESSION,
                                                              engine::StringObject::create(text ? text : ""));
}
