#pragma once
// A test play of the edited level ends back in the level editor: the pause's
// exit and the winner's Continue end the test and replace every scene with a
// fresh editor, which rebuilds its grid from the level. The editor's library
// sits above the match, so it is named by its registered name.

#include <string_view>

class Engine;

namespace TestPlay
{
inline constexpr std::string_view kEditorSceneName = "Level Editor";

// While the level data's test play is set: ends it and queues the editor in
// place of every scene; true then (also when no editor is registered, which
// is reported and leaves the stack). False, doing nothing, outside a test.
bool ReturnToEditor(Engine& engine);
} // namespace TestPlay
