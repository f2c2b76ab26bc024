#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace engine {

class Action;
class Node;

/// Runs the actions of every node, one step a frame, targets in the order they first got an action.
/// Owned by the Director; main thread only. Retains its actions; targets are not retained (a node
/// removes its actions when it is cleaned up or destroyed), but each is held for the length of its
/// own step, so an action may remove or release its node. An action may stop itself or others and
/// start new ones from inside its step; actions added during a frame's update start next frame.
/// A node's actions belong to one manager (the Director's).
class ActionManager {
public:
    /// One target's actions. Opaque outside the manager: a node keeps a pointer to its own, so
    /// nothing about a node is ever looked up.
    struct Element;

    ActionManager();
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);             ///< the first one with the tag
    void removeAllActionsFromTarget(Node* target);
    void removeAllActions();
    /// A node going away: its actions stop and its record lets go of it at once.
    void forgetTarget(Node* target);
    [[nodiscard]] Action* getActionByTag(int tag, const Node* target) const;
    [[nodiscard]] std::size_t getNumberOfRunningActionsInTarget(const Node* target) const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    [[nodiscard]] bool isTargetPaused(const Node* target) const;

    void update(float dt);

private:
    [[nodiscard]] Element* find(const Node* target) const;
    Element* newElement();
    void freeElement(Element& element);
    void removeAt(Element& element, std::size_t index); ///< stops and releases; the record is tidied later
    void removeAll(Element& element);                   ///< every action of the element, in order
    void stepAt(Element& element, std::size_t index, Action* action, Node* target, float dt);
    void queue(Element& element);                       ///< for the sweep
    void settle(Element& element);                      ///< after a removal: tidies now or queues
    void tidy(Element& element);                        ///< frees an emptied record, else closes its gaps
    void collectGarbage();
    void closeHoles();

    // NOTE: a removal outside the update tidies its record at once (an emptied one goes back to the
    // pool), so tearing down a scene touches each record once. Inside the update, or while a release
    // runs (what an action holds may take other nodes along), records are queued in m_dirty and swept
    // after. Freed records leave holes in m_elements, closed by the update's own walk, when adding
    // finds them half of it, or when nothing is left.
    std::vector<Element*> m_elements;                          // in order of first action; null: a hole
    std::vector<Element*> m_dirty;                             // records with removed actions to sweep
    std::size_t m_holes = 0;
    bool m_updating = false;
    int m_releasing = 0;                                       // actions being stopped and released
    // The records' pool: blocks of them, the free ones listed through them.
    std::vector<std::unique_ptr<Element[]>> m_blocks;
    Element* m_free = nullptr;
    std::size_t m_inUse = 0;
};

} // namespace engine
