#pragma once

#include <string>

#include "data/data_value.hpp"

class MapLayer;

// What the level's object groups and tile layers stand for: border walls and the water zone below the
// map, platforms, water and stair zones, moving platforms, placed entities, eggs and coins.
class LevelObjects {
public:
    static void build(MapLayer& layer);

private:
    static void buildWalls(MapLayer& layer);
    static void buildPlatforms(MapLayer& layer);
    static void buildZones(MapLayer& layer, const char* group, int tag);
    static void buildMovingPlatforms(MapLayer& layer);
    static void buildEntities(MapLayer& layer);
    static void buildEntity(MapLayer& layer, const DataMap& object);
    static void buildTileEntities(MapLayer& layer, const char* layerName, bool eggs);
};
