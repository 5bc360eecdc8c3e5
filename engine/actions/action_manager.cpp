#include "engine/actions/action_manager.hpp"

#include <algorithm>

#include "engine/scene/node.hpp"

namespace engine {

ActionManager::~ActionManager() { removeAllActions(); }

ActionManager::Entry* ActionManager::find(const Node* target) const {
    if (!target) return nullptr;
    auto it = _entries.find(target);
    if (it == _entries.end()) return nullptr;
    // A different node may live at the address of one that died with actions.
    if (it->second->target.get() != target) return nullptr;
    return it->second.get();
}

void ActionManager::addAction(const RefPtr<Action>& action, Node* target, bool paused) {
    if (!action || !target) return;
    auto& slot = _entries[target];
    if (!slot || slot->target.get() != target) {
        if (slot && slot->stepping) return;  // cannot happen: a stepping target is alive
        slot = std::make_unique<Entry>();
        slot->target = WeakRef<Node>(target);
        slot->paused = paused;
    }
    // The same action object cannot run twice.
    if (std::find(slot->actions.begin(), slot->actions.end(), action) != slot->actions.end()) return;
    slot->actions.push_back(action);
    action->startWithTarget(target);
}

void ActionManager::clearSlot(Entry& entry, size_t index) {
    RefPtr<Action> action = std::move(entry.actions[index]);
    entry.actions[index] = nullptr;
    entry.hasHoles = true;
    if (!action) return;
    // stop() may touch the target; skip it when the target is already gone.
    if (!entry.target.expired()) action->stop();
    _removed.push_back(std::move(action));
}

void ActionManager::releaseRemoved() {
    if (_releasing || _updating) return;
    _releasing = true;
    while (!_removed.empty()) {
        auto batch = std::move(_removed);
        _removed.clear();
    }
    _releasing = false;
}

void ActionManager::compact(Entry& entry) {
    if (!entry.hasHoles) return;
    entry.actions.erase(std::remove(entry.actions.begin(), entry.actions.end(), nullptr), entry.actions.end());
    entry.hasHoles = false;
}

void ActionManager::removeAllActions() {
    std::vector<const Node*> targets;
    for (auto& [node, entry] : _entries) targets.push_back(node);
    for (const Node* t : targets) {
        auto it = _entries.find(t);
        if (it == _entries.end()) continue;
        Entry& e = *it->second;
        for (size_t i = 0; i < e.actions.size(); ++i)
            if (e.actions[i]) clearSlot(e, i);
    }
    if (!_updating) {
        for (auto it = _entries.begin(); it != _entries.end();) {
            it = it->second->stepping ? std::next(it) : _entries.erase(it);
        }
    }
    releaseRemoved();
}

void ActionManager::removeAllActionsFromTarget(const Node* target) {
    Entry* e = find(target);
    if (!e) return;
    for (size_t i = 0; i < e->actions.size(); ++i)
        if (e->actions[i]) clearSlot(*e, i);
    // While the target steps its slots stay put; the step compacts them.
    if (!e->stepping) compact(*e);
    if (!_updating && !e->stepping) _entries.erase(target);
    releaseRemoved();
}

void ActionManager::removeAction(const Action* action) {
    if (!action) return;
    Entry* e = find(action->getOriginalTarget());
    if (!e) return;
    for (size_t i = 0; i < e->actions.size(); ++i) {
        if (e->actions[i].get() == action) {
            clearSlot(*e, i);
            break;
        }
    }
    releaseRemoved();
}

void ActionManager::removeActionsByTag(int tag, const Node* target) {
    if (tag == Action::INVALID_TAG) return;
    Entry* e = find(target);
    if (!e) return;
    for (size_t i = 0; i < e->actions.size(); ++i)
        if (e->actions[i] && e->actions[i]->getTag() == tag) clearSlot(*e, i);
    releaseRemoved();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    if (tag == Action::INVALID_TAG) return nullptr;
    Entry* e = find(target);
    if (!e) return nullptr;
    for (const auto& a : e->actions)
        if (a && a->getTag() == tag) return a.get();
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    Entry* e = find(target);
    if (!e) return 0;
    return static_cast<size_t>(
        std::count_if(e->actions.begin(), e->actions.end(), [](auto& a) { return a != nullptr; }));
}

size_t ActionManager::getNumberOfRunningActionsByTag(int tag, const Node* target) const {
    Entry* e = find(target);
    if (!e || tag == Action::INVALID_TAG) return 0;
    return static_cast<size_t>(
        std::count_if(e->actions.begin(), e->actions.end(), [tag](auto& a) { return a && a->getTag() == tag; }));
}

size_t ActionManager::getNumberOfRunningActions() const {
    size_t n = 0;
    for (auto& [node, entry] : _entries)
        if (!entry->target.expired()) n += getNumberOfRunningActionsInTarget(node);
    return n;
}

void ActionManager::pauseTarget(const Node* target) {
    if (Entry* e = find(target)) e->paused = true;
}

void ActionManager::resumeTarget(const Node* target) {
    if (Entry* e = find(target)) e->paused = false;
}

bool ActionManager::isTargetPaused(const Node* target) const {
    Entry* e = find(target);
    return e && e->paused;
}

void ActionManager::update(float dt) {
    // Entries are not erased while updating, so the pointers stay valid; the targets are held
    // alive for the length of their step.
    const bool nested = _updating;
    _updating = true;
    std::vector<std::pair<RefPtr<Node>, Entry*>> nestedWork;
    // The outermost update reuses its list, so a frame allocates nothing.
    auto& work = nested ? nestedWork : _work;
    work.clear();
    for (auto& [node, entry] : _entries) {
        if (entry->paused || entry->actions.empty()) continue;
        if (RefPtr<Node> alive = entry->target.lock()) work.emplace_back(std::move(alive), entry.get());
    }
    for (auto& [node, entry] : work) {
        entry->stepping = true;
        // Actions added during this step wait for the next frame.
        const size_t count = entry->actions.size();
        for (size_t i = 0; i < count && i < entry->actions.size(); ++i) {
            if (entry->paused) break;
            RefPtr<Action> action = entry->actions[i];
            if (!action) continue;
            action->step(dt);
            if (action->isDone() && i < entry->actions.size() && entry->actions[i] == action) clearSlot(*entry, i);
        }
        compact(*entry);
        entry->stepping = false;
    }
    work.clear();  // may release targets; a dying target's entry is swept below
    std::vector<std::unique_ptr<Entry>> dropped;
    // Only the outermost update sweeps: an outer one still holds pointers to entries.
    for (auto it = _entries.begin(); !nested && it != _entries.end();) {
        Entry& e = *it->second;
        if (e.target.expired() || e.actions.empty()) {
            dropped.push_back(std::move(it->second));  // the actions of a dead target go unstopped
            it = _entries.erase(it);
        } else {
            ++it;
        }
    }
    _updating = nested;
    dropped.clear();
    if (!nested) releaseRemoved();
}

}  // namespace engine
