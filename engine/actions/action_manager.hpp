#pragma once

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/actions/action.hpp"
#include "engine/base/ref.hpp"

namespace engine {

class Node;

// Steps the actions of every target once per frame. Targets are observed, not owned: a target that
// dies drops its actions. While a target's actions step it is kept alive, and any of them may stop
// itself, other actions, or remove and release the target.
class ActionManager {
public:
    ActionManager() = default;
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    // `paused` applies when the target has no actions yet; otherwise the target keeps its state.
    void addAction(const RefPtr<Action>& action, Node* target, bool paused);

    void removeAllActions();
    void removeAllActionsFromTarget(const Node* target);
    void removeAction(const Action* action);
    // Stops every action of the target with that tag.
    void removeActionsByTag(int tag, const Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    size_t getNumberOfRunningActionsByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActions() const;

    void pauseTarget(const Node* target);
    void resumeTarget(const Node* target);
    bool isTargetPaused(const Node* target) const;

    void update(float dt);

private:
    struct Entry {
        WeakRef<Node> target;
        std::vector<RefPtr<Action>> actions;  // empty slots are removed actions, compacted after stepping
        bool paused = false;
        bool stepping = false;
        bool hasHoles = false;
    };

    Entry* find(const Node* target) const;
    void clearSlot(Entry& entry, size_t index);
    void compact(Entry& entry);
    // Drops removed actions once no list is being walked: their destruction may run code that calls back.
    void releaseRemoved();

    std::unordered_map<const Node*, std::unique_ptr<Entry>> _entries;
    std::vector<RefPtr<Action>> _removed;
    bool _releasing = false;
    bool _updating = false;
    std::vector<std::pair<RefPtr<Node>, Entry*>> _work;
};

}  // namespace engine
