#pragma once
// Scenes of a library above the caller's (the main menu over the editor and
// the extra games, the editor over the match) are named by their display name
// in the scene registry instead of by class, so the lower library does not
// link the higher one. A name nobody registered is refused with one message
// naming it and who asked, and the stack is left as it is: a build without
// that library keeps its current scene instead of ending on an empty stack.

#include <string_view>

class SceneManager;

namespace SceneByName
{
// Queues a replace-all with the scene registered as `name`; false, changing
// nothing, when no class is registered under it. `caller` starts the message.
bool Replace(SceneManager& scenes, std::string_view name, std::string_view caller);
// Queues a push of the scene registered as `name`; false when there is none.
bool Push(SceneManager& scenes, std::string_view name, std::string_view caller);
} // namespace SceneByName
