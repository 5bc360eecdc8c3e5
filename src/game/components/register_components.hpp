#pragma once

// Registers every component kind with the component registry: the one list of kinds. Adding a kind is
// its folder plus one line in the .cpp.
void registerComponentKinds();
