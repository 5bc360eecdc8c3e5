#pragma once

#include <string>

#include "host/port.hpp"

namespace host {

// The host side on a desktop: answers what a desktop can (the package identifier, an empty offer
// wall, a failed sign-in or score post, as for a player without an account), writes vibrations,
// web pages and analytics as log lines, and ignores the rest. Web pages are never opened: their
// addresses come from content.
class DesktopHost : public Port {
public:
    explicit DesktopHost(std::string packageId = "org.platformer.desktop");

    const std::string& packageId() const { return _packageId; }
    void setPackageId(std::string packageId) { _packageId = std::move(packageId); }

protected:
    void onSend(const std::string& text) override;

private:
    std::string _packageId;
};

}  // namespace host
