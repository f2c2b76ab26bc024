#pragma once

namespace engine {
class Node;
} // namespace engine

/// What a toy may ask of the page it plays on: the chosen kid's food queue and the kid's reactions.
/// The main page implements it; a toy reaches it as the parent of the toy's container
/// (`KidReaction::forToy(this)`), so the toys never name the page. Main thread only.
/// A food toy, in this order: put its food sprite in its own container and start the flight; then
/// `page->pushFoodToEat(food)` (a refusal does not stop the flight); at the end of the flight
/// `page->callKidExpression()`. At its climax a toy calls `KidReaction::postKidExpression()`.
class KidReaction {
public:
    static constexpr const char* NOTIFY_KID_EXPRESSION = "NOTIFY_KidExpression";
    static constexpr const char* NOTIFY_KID_EAT_FOOD = "NOTIFY_KidEatFood";
    /// The text every toy sends with "NOTIFY_KidExpression" at its climax.
    static constexpr const char* CLIMAX_TEXT = "TODO";

    virtual ~KidReaction() = default;

    /// Queues `food` (a sprite) for the kid: false, and nothing queued, when four foods wait already.
    virtual bool pushFoodToEat(engine::Node* food) = 0;
    /// Posts "NOTIFY_KidEatFood": the kid, when idle, eats the queued food.
    virtual void callKidExpression() = 0;

    /// The page a toy plays on (the parent of the toy's container), or null when the toy is not on one.
    static KidReaction* forToy(const engine::Node* toy);
    /// Posts "NOTIFY_KidExpression" with a string object holding `text`.
    static void postKidExpression(const char* text = CLIMAX_TEXT);
};
