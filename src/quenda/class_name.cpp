/*
 * Hands out class ids from one shared counter, starting at 1.
 */
#include "quenda/class_name.hpp"

namespace Quenda {

unsigned IClassName::nextClassId() {
    static unsigned next = 0;
    return ++next;
}

}  // namespace Quenda
