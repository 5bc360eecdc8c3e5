#pragma once

namespace progression {

// Lets the profile load and save through the world and achievement catalogues (made on first use)
// and count the items a running level carries. Call once before the profile is first loaded.
void connectProfile();

}  // namespace progression

namespace progression {

// Frees the catalogues and the player's session (the profile's providers make them again on use).
void freeCatalogues();

}  // namespace progression
