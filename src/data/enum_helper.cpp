/*
 * Fills the name tables that turn words in the data into enumeration values and back. Most lists
 * give a name the value of its position, so their order must match the enumeration's numbering;
 * three tables pair names with constants instead. init() must run before lookups through
 * DataIndexManager, since an empty table answers 0 for any name and null for any value.
 */
#include "data/data_index_manager.hpp"

namespace {
// The parameter type selects one base of EnumHelper: each base has its own mapper(), so calling it
// on the helper directly would be ambiguous. Calls spell out the type because *this converts to
// many adapters and E could not be deduced.
template <typename E>
void fillNames(EnumMapperAdapter<E>& a, const std::vector<std::string>& names) {
    a.mapper().fill(names);
}
// For enumerations whose values need not run 0, 1, 2: the number comes from the constant, so the
// pairs can stand in any order.
template <typename E>
void fillPairs(EnumMapperAdapter<E>& a, const std::vector<std::pair<E, std::string>>& pairs) {
    for (const auto& [v, n] : pairs) a.mapper().add(v, n);
}
}  // namespace

void DataIndexManager::EnumHelper::init() {
    fillNames<AiClass>(*this, {"None", "Empty", "WalkingDoll", "CryingBoldGuy", "JumpingDevil", "Robodog", "Electric",
                               "Tesla", "Babaship"});
    // Positions count on across the rows: PoisonCharacter is 10 and Lock is 20. A name inserted
    // midway would shift the value of each one after it.
    fillNames<AiTaskClass>(
        *this, {"None",        "Animate",    "Flip",        "Move",      "ModifyVelocity",  "AvoidObstacles",
                "StayInRange", "Jump",       "Shoot",       "Punch",     "PoisonCharacter", "FollowCharacter",
                "UpdateAngle", "RemoveSelf", "ReplaceSelf", "PlaySound", "Command",         "Delayed",
                "If",          "List",       "Lock"});
    fillNames<AiConditionClass>(*this, {"None", "SeeCharacter", "CharacterBehind", "CharacterInFront", "CharacterUpon",
                                        "Flipped", "Probable", "And", "Or"});
    fillNames<BulletClass>(*this,
                           {"None", "Straight", "Upward", "Downward", "Bouncing", "Chasing", "Ice", "Gold", "Vacuum"});
    fillNames<CommandClass>(*this, {"None", "List", "Call"});
    fillNames<DecorClass>(
        *this, {"None", "Health", "Zzz", "Progress", "Frozen", "CheckPoint", "Flash", "Hancock", "Magneto", "Giant"});
    // There is no None here: position 0 is Frozen, so getValueByName answers Frozen for an unknown
    // name too.
    fillNames<TimingClass>(*this, {"Frozen", "Explosion", "Invisible", "Shield", "Giant", "Grinder", "Bubble", "Flash",
                                   "Hancock", "Magneto", "Custom"});
    fillNames<MissionClass>(*this, {"None", "Kill", "Use", "Collect", "Die", "Find"});
    // Shares words with MissionClass but not numbers: Kill is 4 here and 1 there, so a raw value
    // means something only together with its type.
    fillNames<AchievementClass>(*this, {"None", "Use", "Collect", "Buy", "Kill", "Die", "Unlock"});
    fillNames<CheckPointClass>(*this, {"None", "MapActivate", "Revive", "Message", "Activate", "Deactivate",
                                       "ChangeImage", "Speech", "Execute", "BossMode", "Tutorial"});
    fillNames<PickupClass>(*this, {"None", "Coin", "Gem", "Shuriken", "Power", "Hidden", "Flash", "Hancock", "Magneto",
                                   "Life", "Ice", "Gold", "Vacuum", "Spinach", "Hollow", "Egg"});
    fillNames<PowerClass>(*this, {"None", "Speed", "JumpForce", "Magnet"});
    // As with TimingClass, 0 is a real entry: an unknown name reads as Activate.
    fillNames<ButtonClass>(*this, {"Activate", "Deactivate", "Signal", "EndGame", "OpenDoor", "Bounce"});
    using T = PhysicsTag;
    fillPairs<PhysicsTag>(*this, {{T::None, "None"},
                                  {T::Ground, "Ground"},
                                  {T::Monster, "Monster"},
                                  {T::CharacterBody, "CharacterBody"},
                                  {T::CharacterArm, "CharacterArm"},
                                  {T::CharacterFoot, "CharacterFoot"},
                                  {T::Stairs, "Stairs"},
                                  {T::Mover, "Mover"},
                                  {T::Dissolving, "Dissolving"},
                                  {T::Water, "Water"},
                                  {T::Bullet, "Bullet"},
                                  {T::Gold, "Gold"},
                                  {T::Portal, "Portal"},
                                  {T::CheckPoint, "CheckPoint"},
                                  {T::Button, "Button"},
                                  {T::Hazard, "Hazard"},
                                  {T::Conveyor, "Conveyor"},
                                  {T::Catcher, "Catcher"},
                                  {T::Grinder, "Grinder"}});
    using B = PhysicsBit;
    // parseEnumBitSet ORs the constants bound here, so "Monster|Bullet" gives B::Monster |
    // B::Bullet.
    fillPairs<PhysicsBit>(*this, {{B::None, "None"},
                                  {B::Platform, "Platform"},
                                  {B::Character, "Character"},
                                  {B::Monster, "Monster"},
                                  {B::Pickup, "Pickup"},
                                  {B::Bullet, "Bullet"}});
    using P = PortalFace;
    fillPairs<PortalFace>(
        *this, {{P::None, "None"}, {P::Left, "Left"}, {P::Right, "Right"}, {P::Top, "Top"}, {P::Bottom, "Bottom"}});
    fillNames<HazardClass>(*this, {"None", "Shit", "Blades", "Fire", "Toxic", "Mine", "Electric"});
}
