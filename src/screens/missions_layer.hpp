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

protected:
    void present() override;

private:
    MissionsLayer() : DialogLayer(Z_ORDER) {}
    bool init(std::function<void()> onClose, bool afterLevel, MissionFlags earlier);
    void addRow(const MissionProperty& mission, int row, float y, bool earlier);
    void addReward(engine::Node& row, const MissionProperty& mission, float x);

    bool _afterLevel = false;
};
