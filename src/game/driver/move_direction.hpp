/*
 * Sideways steering orders for the driver; NONE tells it to stop.
 */
#pragma once

enum class MoveDirection { NONE = 0, LEFT = 1, RIGHT = 2 };
