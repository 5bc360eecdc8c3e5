#pragma once

#include <map>

#include "data/data_enums.hpp"
#include "data/data_value.hpp"
#include "game/components/command_listener_protocol.hpp"
#include "game/decor/decor_protocol.hpp"
#include "quenda/component.hpp"

// The entity's decorations (kind "decor"): a container on top of its render node and the decorations
// it holds, by node tag and, for those built from data, by class.
class DecorComponent : public Quenda::Component, public CommandListenerProtocol {
    QUENDA_CLASS_NAME(DecorComponent)
public:
    static constexpr const char* KIND = "decor";
    static constexpr int CONTAINER_Z_ORDER = 10;

    static engine::RefPtr<DecorComponent> create();
    bool init();
    void onIntoPool() override;

    // The component record is not read.
    static engine::RefPtr<Quenda::Component> inflate(const DataMap& record, const DataMap* instance);
    // Builds the container, then each map of the instance's "decor_list", else of the init "list".
    static void initPrototype(Quenda::Component* component, const DataMap& init, const DataMap* instance);
    static void registerKind();

    // The entity's decoration component, made with an empty list (and the entity marked changed) when
    // it has none. None for a null or deleted entity.
    static DecorComponent* obtain(Quenda::Entity* entity);

    // Puts the decoration's node in the container under its tag; an earlier one of the tag is replaced.
    void addDecor(const engine::RefPtr<DecorProtocol>& decor);
    // Removes the decoration of that tag (node cleaned up); nothing when there is none.
    void removeDecor(int tag);
    DecorProtocol* getDecor(int tag) const;
    template <typename T>
    T* getDecor() const {
        return dynamic_cast<T*>(getDecor(T::TAG));
    }
    // Only decorations built from data have a class.
    DecorProtocol* getDecorByClass(DecorClass decorClass) const;
    engine::Node* getContainer() const { return _container.get(); }

private:
    friend class Quenda::Component;
    DecorComponent() = default;
    // The container on the owner's render node; false when the entity has no render node.
    bool buildContainer();
    void clear();
    // Takes out that very decoration (not another one of its tag) and its node.
    void removeOwn(DecorProtocol* decor);

    engine::RefPtr<engine::Node> _container;
    engine::Size _size;
    std::map<int, engine::RefPtr<DecorProtocol>> _byTag;
    std::map<DecorClass, engine::RefPtr<DecorProtocol>> _byClass;
};
