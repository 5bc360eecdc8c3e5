/*
 * Turns a behaviour script into a running protocol on an entity's component. The registry receives
 * two functions: inflate() makes an empty component, and initPrototype() later reads the class,
 * the task lists and the event tasks, then hands the finished protocol to setProtocol(), which
 * starts it. Components are pooled, so both init() and onIntoPool() clear the protocol and the
 * freeze count.
 */
#include "behaviour/ai_component.hpp"

#include "behaviour/ai_protocol.hpp"
#include "behaviour/ai_protocol_factory.hpp"
#include "behaviour/ai_task_protocol.hpp"
#include "data/data_index_manager.hpp"
#include "data/value_map_utils.hpp"
#include "game/factory/component_registry.hpp"
#include "quenda/entity.hpp"

using Lirana::ValueMapUtils;

namespace {

// Bad entries are skipped, not fatal: in a list of three whose second entry is not a map or builds
// no task, the first and third are still added, in order.
void addTasks(const DataMap& init, const char* key, Quenda::Entity* entity, AiProtocol& protocol, bool repeated) {
    const DataValue* list = ValueMapUtils::find(key, init);
    if (!list || !list->isVector()) return;
    for (const DataValue& element : list->asValueVector()) {
        if (!element.isMap()) continue;
        engine::RefPtr<AiTaskProtocol> task = AiTaskProtocol::createFromData(entity, element.asValueMap());
        if (!task) continue;
        if (repeated) {
            // Without a "taskName" the name is empty, and the task runs but cannot be found by
            // name.
            protocol.addRepeatedTask(task, ValueMapUtils::tryGetString("taskName", element.asValueMap(), ""));
        } else {
            protocol.addOnceTask(task);
        }
    }
}

// Null when the script has no map under the key; runEvent() ignores a null task.
engine::RefPtr<AiTaskProtocol> eventTask(const DataMap& init, const char* key, Quenda::Entity* entity) {
    const DataValue* description = ValueMapUtils::find(key, init);
    if (!description || !description->isMap()) return nullptr;
    return AiTaskProtocol::createFromData(entity, description->asValueMap());
}

}  // namespace

engine::RefPtr<AiComponent> AiComponent::create() { return createPooled<AiComponent>(); }

bool AiComponent::init() {
    _protocol = nullptr;
    _freezeCount = 0;
    return true;
}

AiComponent::~AiComponent() = default;

void AiComponent::onIntoPool() {
    _protocol = nullptr;
    _freezeCount = 0;
}

engine::RefPtr<Quenda::Component> AiComponent::inflate(const DataMap& record, const DataMap* instance) {
    (void)record;
    (void)instance;
    return create();
}

void AiComponent::initPrototype(Quenda::Component* component, const DataMap& init, const DataMap* instance) {
    (void)instance;
    auto* ai = dynamic_cast<AiComponent*>(component);
    Quenda::Entity* entity = ai ? ai->getOwner() : nullptr;
    // The component must already belong to its entity, because the protocol and its tasks are
    // built for that owner.
    if (!entity) return;
    const std::string className = ValueMapUtils::tryGetString("class", init, "");
    engine::RefPtr<AiProtocol> protocol =
        AiProtocolFactory::create(DataIndexManager::getInstance().getClass<AiClass>(className), entity);
    if (!protocol) return;
    // Once tasks first, as the script lists them; "Lock" finds its target when it runs, not now.
    addTasks(init, "once", entity, *protocol, false);
    addTasks(init, "repeated", entity, *protocol, true);
    protocol->setOnShotTask(eventTask(init, "onShot", entity));
    protocol->setOnStompedTask(eventTask(init, "onStomped", entity));
    protocol->setOnTouchedTask(eventTask(init, "onTouched", entity));
    protocol->setOnCaughtTask(eventTask(init, "onCaught", entity));
    // Attached last, since this starts the protocol and its tasks must be in place by then.
    ai->setProtocol(protocol);
}

void AiComponent::setProtocol(const engine::RefPtr<AiProtocol>& protocol) {
    // Stored before init() and begin(), because isBound() compares the component's protocol with
    // the one asking; work done in begin() would otherwise count as unbound.
    _protocol = protocol;
    if (!protocol) return;
    protocol->init();
    protocol->begin();
}

void AiComponent::registerKind() {
    ComponentRegistry::registerKind(KIND, classId(), &AiComponent::inflate, &AiComponent::initPrototype);
}
