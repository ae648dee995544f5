#pragma once
// Recognises a fixed sequence of mapped actions, fed one input record at a
// time (hidden key sequences of the menus and the arena). An action that is
// neither the one expected next nor ignored breaks the sequence; it is not
// tried as a new first step. A record without actions changes nothing, and a
// sequence without steps never completes.

#include "Engine/Source/Input/MappedInput.h"

#include <string>
#include <vector>

class InputSequence
{
  public:
    // Replaces the sequence and starts it over.
    void SetSequence(std::vector<std::string> actions);
    void SetIgnoredActions(std::vector<std::string> actions);

    // True for the record that completes the sequence; it then starts over.
    bool Update(const Input::MappedInput& input);
    int GetProgress() const { return progress; }

  private:
    std::vector<std::string> sequence;
    std::vector<std::string> ignoredActions;
    int progress = 0;
};
