// Placeholder hooks until the action manager and scheduler land; they do nothing yet.
#include "engine/scene/node.hpp"

namespace engine {

Action* Node::runAction(const RefPtr<Action>&) { return nullptr; }
void Node::stopAllActions() {}
void Node::stopAction(Action*) {}
void Node::stopActionByTag(int) {}
void Node::stopAllActionsByTag(int) {}
Action* Node::getActionByTag(int) const { return nullptr; }
size_t Node::getNumberOfRunningActions() const { return 0; }
void Node::scheduleUpdateWithPriority(int) {}
void Node::unscheduleUpdate() {}
void Node::schedule(std::function<void(float)> cb, float interval, const std::string& key) {
    schedule(std::move(cb), interval, REPEAT_FOREVER, 0, key);
}
void Node::schedule(std::function<void(float)>, float, unsigned, float, const std::string&) {}
void Node::scheduleOnce(std::function<void(float)> cb, float delay, const std::string& key) {
    schedule(std::move(cb), 0, 0, delay, key);
}
void Node::unschedule(const std::string&) {}
bool Node::isScheduled(const std::string&) const { return false; }
void Node::unscheduleAllCallbacks() {}
void Node::pause() {}
void Node::resume() {}

}  // namespace engine
