#include "screens/missions_layer.hpp"

engine::RefPtr<MissionsLayer> MissionsLayer::create(std::function<void()> onClose, bool afterLevel) {
    engine::RefPtr<MissionsLayer> layer(new MissionsLayer());
    if (!layer->init(std::move(onClose), afterLevel)) return nullptr;
    return layer;
}

bool MissionsLayer::init(std::function<void()> onClose, bool afterLevel) {
    if (!initDialog(TITLE, 128)) return false;
    _afterLevel = afterLevel;
    addLine("note", "No missions in this level");
    engine::WeakRef<MissionsLayer> weak(this);
    std::function<void()> closing = [weak, onClose] {
        if (MissionsLayer* layer = weak.get()) layer->close(onClose);
    };
    // After the level the way on is the next level; during play it is back to the game.
    addButton("close", afterLevel ? "Next" : "Close", engine::KeyCode::ENTER, closing);
    setBackAction(closing);
    return true;
}
