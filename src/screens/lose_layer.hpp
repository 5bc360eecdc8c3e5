#pragma once

#include <functional>

#include "screens/dialog_layer.hpp"

// The level is lost: the attempt's score, then restart or the level selection. Each button closes the dialog before its
// action runs; the back key goes to the level selection.
class LoseLayer : public DialogLayer {
public:
    static constexpr int Z_ORDER = 100;
    static constexpr const char* TITLE = "Level failed";
    using Action = std::function<void()>;

    static engine::RefPtr<LoseLayer> create(Action onRestart, Action onLevels);

private:
    LoseLayer() : DialogLayer(Z_ORDER) {}
    bool init(Action onRestart, Action onLevels);
    std::function<void()> closingWith(Action action);
};
