#pragma once
// The editor's controls card opens by itself only on a run's first visit to
// the editor: a flag for the whole process, cleared by the first editor scene.

namespace LevelEditor
{
bool IsFirstVisit();
void ClearFirstVisit();
// Makes the next editor scene a first visit again; for tests.
void ResetFirstVisitForTests();
} // namespace LevelEditor
