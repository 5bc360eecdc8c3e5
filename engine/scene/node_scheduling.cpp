// Node's actions and scheduled callbacks live in the director's action manager and scheduler.
#include "engine/actions/action_manager.hpp"
#include "engine/core/director.hpp"
#include "engine/core/scheduler.hpp"
#include "engine/scene/node.hpp"

namespace engine {

// Node passes its own constant straight to the scheduler, so the two must stay equal or an endless
// timer would get a finite count.
static_assert(Node::REPEAT_FOREVER == Scheduler::REPEAT_FOREVER);

// Stopping never creates a director: during its shutdown, or with none, there is nothing to stop.
Action* Node::runAction(const RefPtr<Action>& action) {
    if (!action) return nullptr;
    // An action started on a node that is not running is added paused; the resume in onEnter sets
    // it going. Unlike the stopping calls this uses getInstance, since there must be a manager to
    // hold the action.
    Director::getInstance()->getActionManager()->addAction(action, this, !_running);
    return action.get();
}

void Node::stopAllActions() {
    if (Director* d = Director::peekInstance()) d->getActionManager()->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    if (Director* d = Director::peekInstance()) d->getActionManager()->removeAction(action);
}

void Node::stopActionByTag(int tag) {
    if (Director* d = Director::peekInstance()) d->getActionManager()->removeActionsByTag(tag, this);
}

// Both tag calls take the same path and hand the tag and this node to removeActionsByTag.
void Node::stopAllActionsByTag(int tag) { stopActionByTag(tag); }

Action* Node::getActionByTag(int tag) const {
    Director* d = Director::peekInstance();
    // Without a director no action can be running, so queries answer null, zero or false instead
    // of creating one.
    return d ? d->getActionManager()->getActionByTag(tag, this) : nullptr;
}

size_t Node::getNumberOfRunningActions() const {
    Director* d = Director::peekInstance();
    return d ? d->getActionManager()->getNumberOfRunningActionsInTarget(this) : 0;
}

size_t Node::getNumberOfRunningActionsByTag(int tag) const {
    Director* d = Director::peekInstance();
    return d ? d->getActionManager()->getNumberOfRunningActionsByTag(tag, this) : 0;
}

void Node::scheduleUpdateWithPriority(int priority) {
    // The lambda calls the virtual update, so a subclass only overrides that. It captures a plain
    // pointer and takes no reference itself; cleanup ends the schedule through
    // unscheduleAllCallbacks.
    Director::getInstance()->getScheduler()->scheduleUpdate(
        this, priority, !_running, [this](float dt) { update(dt); }, this);
}

void Node::unscheduleUpdate() {
    if (Director* d = Director::peekInstance()) d->getScheduler()->unscheduleUpdate(this);
}

void Node::schedule(std::function<void(float)> callback, float interval, const std::string& key) {
    // No delay and no end: the timer lasts until it is unscheduled by key or with all the node's
    // callbacks.
    schedule(std::move(callback), interval, REPEAT_FOREVER, 0, key);
}

void Node::schedule(std::function<void(float)> callback, float interval, unsigned repeat, float delay,
                    const std::string& key) {
    // Starts paused while the node is outside a running tree, as actions do, so timers may be set
    // up before the node is added.
    Director::getInstance()->getScheduler()->schedule(std::move(callback), this, interval, repeat, delay, !_running,
                                                      key, this);
}

void Node::scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key) {
    // Repeat 0 means no runs after the first, so the interval of 0 has no effect and only the
    // delay counts.
    schedule(std::move(callback), 0, 0, delay, key);
}

void Node::unschedule(const std::string& key) {
    if (Director* d = Director::peekInstance()) d->getScheduler()->unschedule(key, this);
}

bool Node::isScheduled(const std::string& key) const {
    Director* d = Director::peekInstance();
    return d && d->getScheduler()->isScheduled(key, this);
}

void Node::unscheduleAllCallbacks() {
    if (Director* d = Director::peekInstance()) d->getScheduler()->unscheduleAllForTarget(this);
}

void Node::pause() {
    // Leaves _running alone. onExit calls this and onEnter calls resume, so a pause made by hand
    // is lifted when the node next enters.
    if (Director* d = Director::peekInstance()) {
        d->getScheduler()->pauseTarget(this);
        d->getActionManager()->pauseTarget(this);
    }
}

void Node::resume() {
    if (Director* d = Director::peekInstance()) {
        d->getScheduler()->resumeTarget(this);
        d->getActionManager()->resumeTarget(this);
    }
}

}  // namespace engine
