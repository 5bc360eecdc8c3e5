#pragma once

#include <functional>

#include "screens/dialog_layer.hpp"

class MissionProperty;

// The level's missions ("Tu-bonus"), during play or after the level: a row per mission of the
// attempt with its kind, description and reward, or a check when done. `earlier` tells missions done
// before this attempt from those it completed. One button (or the back key) closes it, then `onClose`.
class MissionsLayer : public DialogLayer {
public:
    static constexpr int Z_ORDER = 100;
    static constexpr const char* TITLE = "Tu-bonus";
    static constexpr float ROW_STEP = 118;

    static engine::RefPtr<MissionsLayer> create(std::function<void()> onClose, bool afterLevel = false,
                                                MissionFlags earlier = {});

    bool isAfterLevel() const { return _afterLevel; }
    // Row names are "row0".. in mission order.
    engine::Node* getRow(int index) const;
    // The rows of the attempt's missions on `parent`, the first at `first` and each next ROW_STEP lower;
    // the preparation screen lists them the same way.
    static void addRows(engine::Node& parent, const engine::Vec2& first, bool afterLevel, MissionFlags earlier);

protected:
    void present() override;

private:
    MissionsLayer() : DialogLayer(Z_ORDER) {}
    bool init(std::function<void()> onClose, bool afterLevel, MissionFlags earlier);
    static void addRow(engine::Node& parent, const MissionProperty& mission, int row, const engine::Vec2& at,
                       bool earlier, bool afterLevel);
    static void addReward(engine::Node& row, const MissionProperty& mission, float x);

    bool _afterLevel = false;
};
