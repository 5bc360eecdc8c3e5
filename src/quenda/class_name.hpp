#pragma once

namespace Quenda {

// Identity of a class looked up by kind (components, systems, managers, timed effects).
// Ids are positive and come from one process-wide counter; 0 terminates class-id lists.
class IClassName {
public:
    virtual ~IClassName() = default;
    virtual unsigned getClass() const = 0;

    static unsigned nextClassId();
};

}  // namespace Quenda

// Gives a class its id, available without an instance as `classId()`.
#define QUENDA_CLASS_NAME(Name)                                         \
public:                                                                 \
    static unsigned classId() {                                         \
        static const unsigned id = ::Quenda::IClassName::nextClassId(); \
        return id;                                                      \
    }                                                                   \
    unsigned getClass() const override { return classId(); }            \
                                                                        \
private:
