/*
 * Follows a level frame by frame and keeps a copy of what it last saw, so that the RESULT line can
 * still be made once the game objects are gone. Each onFrame call reads the driver, player,
 * heads-up display and controls where they exist, leaves the earlier values where they do not, and
 * then decides if the run is over. Meanwhile the GameTrace sink passes events to writeTrace, which
 * stamps them with the latest frame number. resultLine only formats the stored fields.
 */
#include "desktop/level_run.hpp"

#include <box2d/b2_body.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "data/profile_manager.hpp"
#include "desktop/selection_run.hpp"
#include "engine/platform/run_loop.hpp"
#include "game/components/render/render_component.hpp"
#include "game/components/spawner/spawner_component.hpp"
#include "game/driver/game_driver.hpp"
#include "game/driver/game_trace.hpp"
#include "game/physics/physics_component.hpp"
#include "hud/controls/control_report.hpp"
#include "hud/hud_driver.hpp"
#include "progression/mission_property.hpp"
#include "progression/pickup_manager.hpp"
#include "progression/player_manager.hpp"

namespace desktop {

namespace {
// onFrame compares the stored text with "playing" to tell if the level is over, so that word must
// stay the same in both places.
const char* outcomeName(PlayerManager::Outcome o) {
    switch (o) {
        case PlayerManager::Outcome::WON: return "won";
        case PlayerManager::Outcome::LOST: return "lost";
        case PlayerManager::Outcome::QUIT: return "quit";
        default: return "playing";
    }
}

// Two decimals, and never "-0.00": the same play must give the same bytes.
std::string fixed2(float v) {
    double r = std::round(double(v) * 100) / 100;
    // Negative zero equals zero, so this assignment drops its sign: -0.004 rounds to -0 and prints
    // as "0.00".
    if (r == 0) r = 0;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", r);
    return buffer;
}
// Where each named entity's body (else its node) is, in metres.
std::string namedPositions(GameDriver& driver) {
    std::string out = "{";
    for (const auto& [name, entity] : driver.getNamedEntities()) {
        // The hero's place is already in the RESULT line as x and y.
        if (name == GameDriver::HERO_NAME) continue;
        float x = 0, y = 0;
        if (PhysicsComponent* physics = driver.getData().getPhysics(entity); physics && physics->getBody()) {
            x = physics->getBody()->GetPosition().x;
            y = physics->getBody()->GetPosition().y;
        } else if (RenderComponent* render = driver.getData().getRender(entity); render && render->getNode()) {
            // A node's position is divided by 48 to get metres, so 96 is written as 2.00. An
            // entity with neither body nor node is listed at 0, 0.
            x = render->getNode()->getPositionX() / 48.0f;
            y = render->getNode()->getPositionY() / 48.0f;
        }
        if (out.size() > 1) out += ",";
        out += "\"" + name + "\":[" + fixed2(x) + "," + fixed2(y) + "]";
    }
    return out + "}";
}
// How many entities each named spawner made, in name order.
std::string spawnedCounts(GameDriver& driver) {
    // The map sorts by name, so the output does not depend on the order in which the driver lists
    // its entities.
    std::map<std::string, int> counts;
    for (const auto& [name, entity] : driver.getNamedEntities())
        if (auto* spawner = entity ? entity->getComponent<SpawnerComponent>() : nullptr)
            counts[name] = spawner->getSpawnCount();
    std::string out = "{";
    for (const auto& [name, count] : counts)
        out += (out.size() > 1 ? ",\"" : "\"") + name + "\":" + std::to_string(count);
    return out + "}";
}
}  // namespace

// Listens to the game's events with or without a trace file: the layout editor's save is heard as it
// happens, since the editor is gone by the next frame.
LevelRun::LevelRun(bool endWithTheLevel) : _endWithTheLevel(endWithTheLevel) {
    // The sink holds this object's address, so the object must stay where it is until the
    // destructor takes the sink away.
    GameTrace::setSink([this](const std::string& event) { writeTrace(event); });
}

bool LevelRun::openTrace(const std::string& path) {
    // Mode "w" empties an existing file. Events heard before this call are not in the trace,
    // though a save code among them is still kept.
    _trace = std::fopen(path.c_str(), "w");
    return _trace != nullptr;
}

LevelRun::~LevelRun() {
    // The sink goes first, so no event can reach writeTrace after the file is closed.
    GameTrace::setSink(nullptr);
    if (_trace) std::fclose(_trace);
}

void LevelRun::writeTrace(const std::string& event) {
    // The number after "save " is kept even without a trace file: "save 0" stores 0, which differs
    // from the -1 that stands for no save.
    if (event.rfind("save ", 0) == 0) _saved = std::atoi(event.c_str() + 5);
    if (_trace) std::fprintf(_trace, "%d %s\n", _frame, event.c_str());
}

void LevelRun::carry(const std::vector<std::pair<std::string, int>>& items) {
    for (const auto& [id, amount] : items) {
        PickupProperty* item = PickupManager::getInstance()->getPickupById(id);
        if (!item) {
            std::fprintf(stderr, "--carry: no shop item '%s'; not carried\n", id.c_str());
            continue;
        }
        ProfileManager* profile = ProfileManager::getInstance();
        // Adds to the stock instead of replacing it: with 2 held, carrying 3 passes 5 here and
        // then 3 to takePickup.
        profile->setPickupAmount(id, profile->getPickupAmount(id) + amount);
        PlayerManager::getInstance()->takePickup(item, amount);
    }
}

void LevelRun::onFrame(int frame) {
    _frame = frame;
    _frames = frame;
    if (GameDriver* driver = GameDriver::peekInstance()) {
        // Until the driver is prepared, the values of the frame before stay.
        if (driver->isPrepared()) {
            _state = driver->getState();
            _time = driver->getTimeLeft();
            if (b2Body* body = driver->getHeroBody()) {
                _x = body->GetPosition().x;
                _y = body->GetPosition().y;
            }
            _named = namedPositions(*driver);
            _spawned = spawnedCounts(*driver);
            const GameDriverData& data = driver->getData();
            // A boss that is gone outranks one still set as current.
            const char* boss = data.bossGone ? "gone" : data.currentBoss ? "fighting" : "none";
            // Runs before _boss is updated, so each change is traced once, on the frame it is
            // seen. A change back to "none" writes no event.
            if (_boss != boss && (data.bossGone || data.currentBoss))
                writeTrace(std::string("boss ") + (data.bossGone ? "gone" : "on"));
            _boss = boss;
        }
    }
    if (PlayerManager* player = PlayerManager::peekInstance()) {
        _lives = player->getLives();
        _coins = player->getCoins();
        _shurikens = player->getShurikens();
        _score = player->getScore();
        _kills = player->getKills();
        _deaths = player->getDeaths();
        _eggs = player->getEggs();
        _result = outcomeName(player->getOutcome());
        // Asked only once won: the points are cached at the first question, which must come after finish.
        _pp = player->getOutcome() == PlayerManager::Outcome::WON ? player->getPowerPoints() : 0;
        _missions = "[";
        for (const auto& m : player->getMissions()) {
            if (_missions.size() > 1) _missions += ",";
            _missions += std::string("[") + (m->isCompleted() ? "true" : "false") + "," +
                         (m->isClosed() ? "true" : "false") + "]";
        }
        _missions += "]";
    }
    if (HudDriver* hud = HudDriver::peekInstance()) {
        // An empty description does not wipe the last one seen.
        if (std::string shown = hud->describe(); !shown.empty()) _hud = std::move(shown);
    }
    // Kept as last seen: the editor is gone once it has saved.
    if (std::optional<ControlReport> controls = ControlReport::current()) {
        _controls = controls->controls;
        _mode = controls->mode;
    }
    // A restart dismisses the attempt and starts a new one: only a level still over ends the run.
    if (_result == "playing") {
        // Forgets the earlier end, so the wait starts anew if the restarted level ends too.
        _endedAt = -1;
    } else if (_endedAt < 0) {
        _endedAt = frame;
    }
    // Replaced on every frame, even by an empty text, unlike _hud above.
    _selection = SelectionRun::fields();
    // The wait counts from the later of the level's end and the last input. If the level ended on
    // frame 300 and the last input is on 330, the exit is requested on frame 390.
    if (_endWithTheLevel && _endedAt >= 0 && frame - std::max(_endedAt, _lastInputFrame) >= FRAMES_AFTER_END)
        engine::RunLoop::requestExit(0);
}

// The buffer leaves the JSON object open; the optional fields follow and the last "}" closes it.
// Frames are counted from 0, so a run whose last call was onFrame(0) reports 1.
std::string LevelRun::resultLine() const {
    char buffer[1024];
    std::snprintf(buffer, sizeof buffer,
                  "RESULT {\"frames\":%d,\"state\":%d,\"lives\":%d,\"coins\":%d,\"shurikens\":%d,\"score\":%d,"
                  "\"kills\":%d,\"deaths\":%d,\"eggs\":%d,\"pp\":%d,\"missions\":%s,\"x\":%s,\"y\":%s,"
                  "\"time\":%d,\"result\":\"%s\",\"boss\":\"%s\"",
                  _frames + 1, _state, _lives, _coins, _shurikens, _score, _kills, _deaths, _eggs, _pp,
                  _missions.c_str(), fixed2(_x).c_str(), fixed2(_y).c_str(), int(_time), _result.c_str(),
                  _boss.c_str());
    // Only levels with named entities say where they are.
    std::string controls = ",\"controls\":" + _controls + ",\"mode\":\"" + _mode + "\"";
    if (!_hud.empty()) controls += ",\"hud\":" + _hud;
    if (_saved >= 0) controls += ",\"saved\":" + std::to_string(_saved);
    // Added without a key of its own, so SelectionRun::fields must return bare "key":value pairs
    // without outer braces.
    if (!_selection.empty()) controls += "," + _selection;
    // An empty object "{}" has two characters, so a longer text means there is at least one entry.
    return std::string(buffer) + (_named.size() > 2 ? ",\"named\":" + _named : std::string()) +
           (_spawned.size() > 2 ? ",\"spawned\":" + _spawned : std::string()) + controls + "}";
}

}  // namespace desktop
