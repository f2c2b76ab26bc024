#pragma once

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

namespace engine {

class Action;
class Node;

/// Runs the actions of every node, one step a frame, targets in the order they first got an action.
/// Owned by the Director; main thread only. Retains its actions; targets are not retained (a node
/// removes its actions when it is cleaned up or destroyed), but each is held for the length of its
/// own step, so an action may remove or release its node. An action may stop itself or others and
/// start new ones from inside its step; actions added during a frame's update start next frame.
class ActionManager {
public:
    ActionManager();
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);             ///< the first one with the tag
    void removeAllActionsFromTarget(Node* target);
    void removeAllActions();
    [[nodiscard]] Action* getActionByTag(int tag, const Node* target) const;
    [[nodiscard]] std::size_t getNumberOfRunningActionsInTarget(const Node* target) const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    [[nodiscard]] bool isTargetPaused(const Node* target) const;

    void update(float dt);

private:
    struct Element;

    [[nodiscard]] Element* find(const Node* target) const;
    void removeAt(Element& element, std::size_t index);
    void collectGarbage();

    std::vector<std::unique_ptr<Element>> m_elements;          // in order of first action
    std::unordered_map<const Node*, Element*> m_index;
    bool m_updating = false;
    bool m_garbage = false;
};

} // namespace engine
