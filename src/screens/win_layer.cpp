#include "screens/win_layer.hpp"

#include <string>

#include "progression/player_manager.hpp"

engine::RefPtr<WinLayer> WinLayer::create(Action onRestart, Action onLevels, Action onNext) {
    engine::RefPtr<WinLayer> layer(new WinLayer());
    if (!layer->init(std::move(onRestart), std::move(onLevels), std::move(onNext))) return nullptr;
    return layer;
}

std::function<void()> WinLayer::closingWith(Action action) {
    engine::WeakRef<WinLayer> weak(this);
    return [weak, action] {
        if (WinLayer* layer = weak.get()) layer->close(action);
    };
}

bool WinLayer::init(Action onRestart, Action onLevels, Action onNext) {
    if (!initDialog(TITLE, 128)) return false;
    const PlayerManager* player = PlayerManager::getInstance();
    addLine("score", "Score " + std::to_string(player->getScore()));
    addLine("coins", "Coins " + std::to_string(player->getCoins()));
    std::function<void()> levels = closingWith(std::move(onLevels));
    addButton("restart", "Restart", engine::KeyCode::R, closingWith(std::move(onRestart)));
    addButton("levels", "Levels", engine::KeyCode::L, levels);
    addButton("next", "Next", engine::KeyCode::ENTER, closingWith(std::move(onNext)));
    setBackAction(levels);
    return true;
}
