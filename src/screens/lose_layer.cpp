#include "screens/lose_layer.hpp"

#include <string>

#include "progression/player_manager.hpp"

engine::RefPtr<LoseLayer> LoseLayer::create(Action onRestart, Action onLevels) {
    engine::RefPtr<LoseLayer> layer(new LoseLayer());
    if (!layer->init(std::move(onRestart), std::move(onLevels))) return nullptr;
    return layer;
}

std::function<void()> LoseLayer::closingWith(Action action) {
    engine::WeakRef<LoseLayer> weak(this);
    return [weak, action] {
        if (LoseLayer* layer = weak.get()) layer->close(action);
    };
}

bool LoseLayer::init(Action onRestart, Action onLevels) {
    if (!initDialog(TITLE, 128)) return false;
    addLine("score", "Score " + std::to_string(PlayerManager::getInstance()->getScore()));
    std::function<void()> levels = closingWith(std::move(onLevels));
    addButton("restart", "Restart", engine::KeyCode::ENTER, closingWith(std::move(onRestart)));
    addButton("levels", "Levels", engine::KeyCode::L, levels);
    setBackAction(levels);
    return true;
}
