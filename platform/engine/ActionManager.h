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

    // NOTE: removals touch only the elements they emptied (queued in m_dirty), and emptied elements
    // leave holes in m_elements that are closed once they are half of it, so tearing down a scene of
    // n nodes with actions costs O(n), not O(n²).
    std::vector<std::unique_ptr<Element>> m_elements;          // in order of first action; holes have no target
    std::unordered_map<const Node*, Element*> m_index;
    std::vector<Element*> m_dirty;                             // elements with removed actions to sweep
    std::size_t m_holes = 0;
    bool m_updating = false;
};

} // namespace engine
