#pragma once

namespace Quenda {

// One per component class, made the first time its class id is asked for. Type indices run
// 0, 1, 2 ... in that order, process-wide; they outlive every world.
class ComponentType {
public:
    static const ComponentType& getTypeFor(unsigned classId);
    static unsigned getIndexFor(unsigned classId) { return getTypeFor(classId).getIndex(); }

    unsigned getClassId() const { return _classId; }
    unsigned getIndex() const { return _index; }

    ComponentType(unsigned classId, unsigned index) : _classId(classId), _index(index) {}

private:
    unsigned _classId;
    unsigned _index;
};

}  // namespace Quenda
