#pragma once
// The achievements service. This build has no platform service behind it, so
// every request is refused; a platform port overrides Unlock.

#include <string_view>

class Achievements
{
  public:
    virtual ~Achievements() = default;
    // True when the service unlocked it; here always false.
    virtual bool Unlock(std::string_view name);
};
