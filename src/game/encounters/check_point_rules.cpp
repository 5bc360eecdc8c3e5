/*
 * Carries out what a checkpoint does when touched, and handles the arrival and end of a boss. The
 * touch handler picks an action by checkpoint class and reads its parameters from the checkpoint's
 * data map, with defaults for absent keys. A boss fight goes in stages: the checkpoint enters the
 * meeting state with the names and messages, bringBoss builds the boss and makes it current, and
 * onBossGone clears it and marks the fight as over. The stages share currentBoss, bossGone and
 * departureMessage in the driver's data.
 */
#include "game/encounters/check_point_rules.hpp"

#include <box2d/b2_body.h>

#include "behaviour/command_protocol.hpp"
#include "data/data_error.hpp"
#include "data/data_index_manager.hpp"
#include "data/image_factory.hpp"
#include "data/sound_driver.hpp"
#include "data/value_map_utils.hpp"
#include "engine/scene/sprite.hpp"
#include "game/components/checkpoint/check_point_component.hpp"
#include "game/components/render/render_component.hpp"
#include "game/components/speech/speech_component.hpp"
#include "game/driver/game_driver.hpp"
#include "game/encounters/message_banner.hpp"
#include "game/encounters/tutorial_hints.hpp"
#include "game/factory/component_utils.hpp"
#include "game/factory/entity_factory.hpp"
#include "game/level/map_layer.hpp"
#include "game/physics/physics_component.hpp"
#include "game/physics/physics_units.hpp"
#include "game/physics/physics_world.hpp"
#include "quenda/entity.hpp"

using Lirana::ValueMapUtils;

namespace {
const char* const FILE_OF_CHECKPOINTS = "checkpoint";

// Names the data source in error reports; "level" stands in when there is no map layer.
std::string mapFile(GameDriver& d) { return d.getMapLayer() ? d.getMapLayer()->getMapFile() : "level"; }

// "once": a checkpoint that fires only the first time is marked when it does.
bool firstTime(CheckPointComponent& c) {
    // Asking changes the answer: for a "once" checkpoint the first call marks it and later calls
    // return false. Call it one time per touch, just before acting. Other checkpoints pass without
    // being marked.
    if (!c.isOnce()) return true;
    if (c.isActivated()) return false;
    c.setActivated(true);
    return true;
}

// An absent key and a name that matches nothing both give null and a report, so callers only need
// to test the pointer.
Quenda::Entity* named(GameDriver& d, const DataMap& m, const char* key) {
    const std::string name = ValueMapUtils::tryGetString(key, m, "");
    Quenda::Entity* e = name.empty() ? nullptr : d.getEntityByName(name);
    if (!e) reportDataError(mapFile(d), std::string(FILE_OF_CHECKPOINTS) + " " + key, "names no entity: " + name);
    return e;
}

// "c" may be one component name or a list of them. Values that are not strings, and names the
// entity has no component for, are passed over without a report, and the rest of the list still
// applies.
void switchComponents(GameDriver& d, const DataMap& m, bool on) {
    Quenda::Entity* e = named(d, m, "e");
    auto it = m.find("c");
    if (!e || it == m.end()) return;
    auto apply = [&](const DataValue& v) {
        if (v.getType() != engine::Value::Type::STRING) return;
        if (Quenda::Component* c = ComponentUtils::get(e, v.asString())) c->setActive(on);
    };
    if (it->second.getType() == engine::Value::Type::VECTOR) {
        for (const DataValue& v : it->second.asValueVector()) apply(v);
    } else {
        apply(it->second);
    }
}

// An inactive render component or an unknown frame name leaves the current picture in place.
void changeImage(GameDriver& d, const DataMap& m) {
    Quenda::Entity* e = named(d, m, "e");
    auto* render = e ? d.getData().getRender(e) : nullptr;
    if (!render || !render->isActive() || !render->getSprite()) return;
    if (auto frame = ImageFactory::findSpriteFrame(ValueMapUtils::tryGetString("i", m, "")))
        render->getSprite()->setSpriteFrame(frame);
}

void speak(GameDriver& d, const DataMap& m) {
    SpeechComponent* speech = SpeechComponent::obtain(named(d, m, "e"));
    if (speech && speech->isActive())
        speech->show(ValueMapUtils::tryGetString("msg", m, ""), ValueMapUtils::tryGetFloat("t", m, 1));
}

void execute(GameDriver& d, Quenda::Entity* checkpoint, const CheckPointComponent& c) {
    // Built at the touch even if it runs later, so a record that yields no command queues nothing.
    engine::RefPtr<CommandProtocol> command = CommandProtocol::createFromData(c.getCommand());
    if (!command) return;
    // The strong reference keeps the checkpoint's memory valid until a deferred run; the isDeleted
    // test covers removal from the game in the meantime.
    engine::RefPtr<Quenda::Entity> held(checkpoint);
    // Commands may switch bodies on and off: never inside the step.
    auto run = [command, held] {
        if (!held->isDeleted()) command->execute(held.get());
    };
    // Box2D locks its world during a step and does not allow bodies to be changed then, so the
    // command waits in that case and otherwise runs at once.
    if (d.getPhysicsWorld() && d.getPhysicsWorld()->isLocked()) {
        d.defer(run);
    } else {
        run();
    }
}

// The activated mark is set on each touch but does not block anything here; bossGone and
// currentBoss are what stop a second fight. With "on" false or absent, only the map layer's boss
// mode is switched off.
void bossMode(GameDriver& d, CheckPointComponent& c, const DataMap& m) {
    MapLayer* layer = d.getMapLayer();
    GameDriverData& data = d.getData();
    c.setActivated(true);
    if (!ValueMapUtils::tryGetBool("on", m, false)) {
        if (layer) layer->setBossMode(false);
        return;
    }
    // After the fight is over, touching the checkpoint again does not bring the map layer's boss
    // mode back.
    if (data.bossGone) return;
    if (layer) layer->setBossMode(true);
    // With a boss already present, or outside normal play, the map layer has its boss mode but no
    // new meeting begins.
    if (data.currentBoss || d.getState() != GameDriver::STATE_NORMAL) return;
    const std::string prototype = ValueMapUtils::tryGetString("bossName", m, "");
    const std::string location = ValueMapUtils::tryGetString("bossLocation", m, "");
    // Checked before the hero stops: a fight that cannot start leaves play as it was.
    if (prototype.empty() || !d.findPrototype(prototype) || !d.getEntityByName(location)) {
        reportDataError(mapFile(d), "checkpoint bossName/bossLocation",
                        "no boss prototype \"" + prototype + "\" or location \"" + location + "\"");
        return;
    }
    // The meeting state carries the names and messages itself, so it does not depend on the
    // checkpoint afterwards.
    auto s = engine::makeRef<MeetingBossUpdateState>();
    s->bossPrototype = prototype;
    s->location = location;
    s->arrival = ValueMapUtils::tryGetString("cameMsg", m, "");
    s->departure = ValueMapUtils::tryGetString("goneMsg", m, "");
    s->waitTime = ValueMapUtils::tryGetFloat("waitTime", m, 0);
    d.setControlsLocked(true);
    d.enterState(GameDriver::STATE_MEETING_BOSS, s);
}

// The mark is set on each showing but is only consulted for "once" checkpoints, so other messages
// show again at each touch.
void message(CheckPointComponent& c, const DataMap& m) {
    if (c.isOnce() && c.isActivated()) return;
    c.setActivated(true);
    MessageBanner::show(ValueMapUtils::tryGetString("msg", m, ""), ValueMapUtils::tryGetFloat("t", m, 1),
                        ValueMapUtils::tryGetInt("tag", m, MessageBanner::NO_TAG));
    SoundDriver::getInstance()->playSound(SoundDriver::MESSAGE);
}

// Each checkpoint moves the respawn place one time only. Touch A, then B, then A again: A is
// already activated, so the hero still respawns at B.
void revive(GameDriver& d, Quenda::Entity* checkpoint, CheckPointComponent& c) {
    if (c.isActivated()) return;
    PhysicsComponent* physics = d.getData().getPhysics(checkpoint);
    b2Body* body = physics ? physics->getBody() : nullptr;
    RenderComponent* render = d.getData().getRender(checkpoint);
    // A checkpoint placed without a body of its own is where its node is.
    if (body) {
        d.setRespawnPosition(body->GetPosition());
    } else if (render && render->getNode()) {
        // Node positions are in pixels while the respawn place is kept in metres, as body
        // positions are.
        d.setRespawnPosition(pixelsToMeters(render->getNode()->getPosition()));
    } else {
        return;
    }
    // Marked only after a place was stored; a checkpoint with neither body nor node stays unmarked
    // and is tried again at the next touch.
    c.setActivated(true);
}
}  // namespace

// Two switches, because the classes in the first handle the activated mark themselves while those
// in the second share the "once" test between them.
void CheckPointRules::onTouchingCheckPoint(GameDriver& d, Quenda::Entity* checkpoint) {
    auto* c = checkpoint && !checkpoint->isDeleted() ? checkpoint->getComponent<CheckPointComponent>() : nullptr;
    if (!c) return;
    // Data that is not a map is read as an empty one, so the handlers see their defaults. It must
    // live as long as m, which may refer to it.
    const DataMap empty;
    const DataMap& m = c->getData().getType() == engine::Value::Type::MAP ? c->getData().asValueMap() : empty;
    switch (c->getCheckPointClass()) {
        case CheckPointClass::None:
        case CheckPointClass::MapActivate: return;
        case CheckPointClass::Revive: revive(d, checkpoint, *c); return;
        case CheckPointClass::Message: message(*c, m); return;
        case CheckPointClass::BossMode: bossMode(d, *c, m); return;
        default: break;
    }
    // Must come after the first switch. If a "once" Revive checkpoint went through here first, it
    // would already be marked and revive would return without storing the place.
    if (!firstTime(*c)) return;
    switch (c->getCheckPointClass()) {
        case CheckPointClass::Activate: switchComponents(d, m, true); return;
        case CheckPointClass::Deactivate: switchComponents(d, m, false); return;
        case CheckPointClass::ChangeImage: changeImage(d, m); return;
        case CheckPointClass::Speech: speak(d, m); return;
        case CheckPointClass::Execute: execute(d, checkpoint, *c); return;
        case CheckPointClass::Tutorial: TutorialHints::show(d, ValueMapUtils::tryGetInt("step", m, 0), m); return;
        default: return;
    }
}

void CheckPointRules::onBossGone(GameDriver& d) {
    GameDriverData& data = d.getData();
    // Lets the departure message and sound happen once, however often the end is reported.
    if (data.bossGone) return;
    data.currentBoss = nullptr;
    data.bossGone = true;
    MessageBanner::show(data.departureMessage, MessageBanner::BOSS_SECONDS, MessageBanner::BOSS_TAG);
    SoundDriver::getInstance()->playSound(SoundDriver::MESSAGE);
}

// The checks come before any change to the driver's data, so a false result leaves no current boss
// and no departure message behind.
bool CheckPointRules::bringBoss(GameDriver& d, const std::string& prototype, const std::string& location,
                                const std::string& arrival, const std::string& departure) {
    Quenda::Entity* place = d.getEntityByName(location);
    PhysicsComponent* placePhysics = place ? d.getData().getPhysics(place) : nullptr;
    // The place and the prototype are checked before anything is built, so a missing location does
    // not leave a stray boss entity.
    engine::RefPtr<Quenda::Entity> boss = place && !prototype.empty() && d.findPrototype(prototype)
                                              ? EntityFactory::createFromPrototype(prototype)
                                              : nullptr;
    if (!boss) {
        reportDataError(mapFile(d), "boss",
                        "the boss location \"" + location + "\" or prototype \"" + prototype + "\" is missing");
        return false;
    }
    // With the location's body at (30, 5), the boss starts at (30, 13).
    b2Vec2 at(0, 0);
    if (placePhysics && placePhysics->getBody()) at = placePhysics->getBody()->GetPosition();
    at.y += BOSS_DROP_METRES;  // the boss arrives from above its place
    RenderComponent* render = d.getData().getRender(boss.get());
    // Only a node without a parent is added; the engine does not allow a node to have two.
    if (engine::Node* node = render ? render->getNode() : nullptr; node && !node->getParent() && d.getMapLayer())
        d.getMapLayer()->addChild(engine::RefPtr<engine::Node>(node), node->getLocalZOrder());
    d.adjustPosition(boss.get(), at);
    // From here bossMode starts no second meeting. The departure text is stored now because
    // onBossGone reads it only when the fight ends.
    d.getData().currentBoss = boss;
    d.getData().departureMessage = departure;
    MessageBanner::show(arrival, MessageBanner::BOSS_SECONDS, MessageBanner::BOSS_TAG);
    SoundDriver::getInstance()->playSound(SoundDriver::BOSSON);
    return true;
}
