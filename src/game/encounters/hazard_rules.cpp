/*
 * Decides what a hazard does to whatever touches it, and judges the hero's contacts again when a
 * protection ends. The tag of the other body picks the result: the hero is slowed, blown up or
 * hurt, a bullet sets off a mine, and a monster dies. A hazard that is not persistent is then
 * retired. Box2D announces a contact only when it begins, so a hero already standing in a hazard
 * as protection runs out is handled by replaying the contacts that exist.
 */
#include "game/encounters/hazard_rules.hpp"

#include <box2d/b2_body.h>
#include <box2d/b2_contact.h>

#include "behaviour/ai_component.hpp"
#include "game/components/hazard/hazard_component.hpp"
#include "game/components/monster/monster_component.hpp"
#include "game/driver/game_driver.hpp"
#include "game/encounters/encounter_rules.hpp"
#include "game/encounters/hero_powers.hpp"
#include "game/physics/body_user_data.hpp"
#include "quenda/entity.hpp"

namespace {
constexpr int tagOf(PhysicsTag t) { return static_cast<int>(t); }

bool isHeroTag(int t) {
    return t == tagOf(PhysicsTag::CharacterBody) || t == tagOf(PhysicsTag::CharacterArm) ||
           t == tagOf(PhysicsTag::CharacterFoot);
}

bool isFrozenHazard(Quenda::Entity* hazard) {
    auto* ai = hazard->getComponent<AiComponent>();
    return ai && ai->isFrozen();
}

// Frozen hazards, shields and size are tested only for blades, fire and toxic. A mine goes off
// under a giant hero without blowing him up.
void hurtHero(GameDriver& d, Quenda::Entity* e, const HazardComponent& h) {
    switch (h.getHazardClass()) {
        case HazardClass::Shit: HeroPowers::slowDown(d); return;
        case HazardClass::Mine:
            if (d.isHeroGiant()) {
                d.onEntityExploding(e);
            } else {
                d.onBlownUp(e, false);
            }
            return;
        case HazardClass::Electric: d.onBlownUp(e, true); return;
        case HazardClass::Blades:
        case HazardClass::Fire:
        case HazardClass::Toxic:
            if (isFrozenHazard(e) || d.isHeroShielded() || d.isHeroGiant()) return;
            // Invisibility helps only against hazards that come from a monster; the others still
            // hurt.
            if (d.isHeroInvisible() && h.isFromMonster()) return;
            d.beTouched();
            return;
        case HazardClass::None: return;
    }
}

// A monster walking into a hazard dies there.
void killMonster(GameDriver& d, const BodyUserData& other) {
    Quenda::Entity* monster = other.getEntity();
    if (!monster || monster->isDeleted() || !monster->getComponent<MonsterComponent>()) return;
    // The effect needs the monster's position and ice block, so it comes before the kill that
    // removes it.
    EncounterRules::addDyingEffect(d, monster);
    EncounterRules::reportKill(d, monster, false, false, PickupClass::None);
}
}  // namespace

void HazardRules::onTouchingHazard(GameDriver& d, Quenda::Entity* e, int otherTag, bool begin,
                                   const BodyUserData& other) {
    HazardComponent* h = e && !e->isDeleted() ? e->getComponent<HazardComponent>() : nullptr;
    // Only the start of a contact counts, and only for tags this hazard hurts.
    if (!h || !begin || !h->isHurting(static_cast<PhysicsTag>(otherTag))) return;
    // The handlers below may remove the hazard; this keeps it and its component readable for the
    // tests after them.
    engine::RefPtr<Quenda::Entity> held(e);
    if (isHeroTag(otherTag)) {
        hurtHero(d, e, *h);
    } else if (otherTag == tagOf(PhysicsTag::Bullet)) {
        if (h->getHazardClass() == HazardClass::Mine) {
            d.onEntityExploding(e);
            if (Quenda::Entity* bullet = other.getEntity()) d.removeEntity(bullet);
            return;  // the mine is the explosion's to retire
        }
    } else if (otherTag == tagOf(PhysicsTag::Monster)) {
        killMonster(d, other);
    }
    // A hazard already deleted by its handler is not retired a second time.
    if (h->isPersistent() || e->isDeleted()) return;
    d.leaveLeftover(e);
    d.removeEntity(e);
}

void HazardRules::onProtectorDecremented(GameDriver& d) {
    // Another protection still running means there is nothing to judge yet.
    if (d.getState() != GameDriver::STATE_NORMAL || d.isHeroShielded() || d.isHeroGiant()) return;
    b2Body* body = d.getHeroBody();
    if (!body) return;
    // Gathered first: judging a contact may retire bodies and so change the list.
    std::vector<b2Contact*> touching;
    // Box2D's list also holds pairs whose bounding boxes overlap without the shapes meeting; those
    // are left out.
    for (b2ContactEdge* edge = body->GetContactList(); edge; edge = edge->next)
        if (edge->contact->IsTouching()) touching.push_back(edge->contact);
    for (b2Contact* contact : touching) {
        // Read again on each round, because a replayed contact may have changed the state.
        if (d.getState() != GameDriver::STATE_NORMAL) return;  // hurt once is enough
        d.getContactRules().replayHarm(contact);
    }
}
