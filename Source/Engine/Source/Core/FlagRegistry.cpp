#include "Engine/Source/Core/FlagRegistry.h"

FlagMap& FlagRegistry()
{
    static FlagMap registry;
    return registry;
}

void RegisterFlag(std::string_view name, std::string_view description, bool value)
{
    FlagMap& registry = FlagRegistry();
    if (registry.find(name) != registry.end())
        return;
    registry.emplace(std::string(name), Flag{std::string(name), std::string(description), value});
}

namespace
{
// Registered here, beside the registry itself, so that the flag is linked into
// every program that can look it up.
const bool g_schedulerTracingRegistered =
    (RegisterFlag("SchedulerTracing", "Causes the scheduler to trace execution and log data", false), true);
} // namespace
