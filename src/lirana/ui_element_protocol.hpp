#pragma once

#include <string>

namespace Lirana {

// An element of a layout; the inflater names it after the layout's "name".
class UIElementProtocol {
public:
    virtual ~UIElementProtocol() = default;
    const std::string& getElementName() const { return _elementName; }
    void setElementName(const std::string& name) { _elementName = name; }

private:
    std::string _elementName;
};

}  // namespace Lirana
