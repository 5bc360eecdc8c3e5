/*
 * Keeps one process-wide density that stays positive, whatever value is set.
 */
#include "engine/platform/device.hpp"

namespace engine {

namespace {
int g_dpi = Device::DEFAULT_DPI;
}

int Device::getDPI() { return g_dpi; }

void Device::setDPI(int dpi) { g_dpi = dpi > 0 ? dpi : DEFAULT_DPI; }

}  // namespace engine
