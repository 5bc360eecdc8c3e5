#pragma once

#include <functional>

#include "screens/dialog_layer.hpp"

// The level's missions, during play or after the level; one button (or the back key) closes it, then
// `onClose` runs.
class MissionsLayer : public DialogLayer {
public:
    static constexpr int Z_ORDER = 100;
    static constexpr const char* TITLE = "Missions";

    static engine::RefPtr<MissionsLayer> create(std::function<void()> onClose, bool afterLevel = false);

    bool isAfterLevel() const { return _afterLevel; }

private:
    MissionsLayer() : DialogLayer(Z_ORDER) {}
    bool init(std::function<void()> onClose, bool afterLevel);

    bool _afterLevel = false;
};
