/*
 * Edits a level name one character at a time, then decides what saving under it requires.
 * SaveAsName keeps the text and the alphabet index of its last character. Its trimmed text goes to
 * CheckSaveAsName, SaveAsPopup turns the outcome into a dialog or a direct save, and SaveAsLocal
 * does the writing.
 */
#include "Game/LevelEditor/SaveAsName.h"

#include "Game/Levels/LevelData.h"
#include "Game/Levels/LevelFiles.h"
#include "Game/Levels/LevelNames.h"

#include <exception>

namespace LevelEditor
{
namespace
{
constexpr int32_t kLetters = static_cast<int32_t>(SaveAsName::kAlphabet.size());

int32_t Wrap(int32_t index)
{
    // In C++ the remainder of a negative number is negative, hence the second step: -1 becomes -1
    // + 38 = 37, the last letter.
    return ((index % kLetters) + kLetters) % kLetters;
}

int32_t IndexOf(char letter)
{
    const size_t at = SaveAsName::kAlphabet.find(letter);
    // A character outside the alphabet gives -1, from which Next moves to index 0, the blank.
    return at == std::string_view::npos ? -1 : static_cast<int32_t>(at);
}
} // namespace

void SaveAsName::Set(std::string text)
{
    // The name is never left empty, because other methods call back() on it unchecked.
    name = text.empty() ? std::string(" ") : std::move(text);
}

void SaveAsName::SetLast(int32_t index)
{
    letterIndex = index;
    name.back() = kAlphabet[index];
}

void SaveAsName::Next()
{
    SetLast(Wrap(letterIndex + 1));
}

void SaveAsName::Previous()
{
    SetLast(letterIndex - 1 < 0 ? kLetters - 1 : letterIndex - 1);
}

void SaveAsName::Commit()
{
    if (name.back() == ' ' || static_cast<int32_t>(name.size()) >= kMaxLength)
        return;
    name.push_back(' ');
    letterIndex = 0;
}

void SaveAsName::Erase()
{
    if (name.size() <= 1)
        return;
    name.pop_back();
    // The character now last becomes the current letter, so its index is looked up again: "AB "
    // becomes "AB" with index 2.
    letterIndex = IndexOf(name.back());
}

void SaveAsName::Type(char letter)
{
    name.back() = letter;
    if (static_cast<int32_t>(name.size()) < kMaxLength)
    {
        // Typing C on "AB " gives "ABC ", with the new blank as current letter.
        name.push_back(' ');
        letterIndex = 0;
    }
    else
        // At the end the typed letter stays current, so Up and Down step on
        // from it rather than from the letter it replaced.
        letterIndex = IndexOf(letter);
}

char SaveAsName::UpLetter() const
{
    return kAlphabet[Wrap(letterIndex + 1)];
}

char SaveAsName::DownLetter() const
{
    return kAlphabet[Wrap(letterIndex - 1)];
}

float SaveAsName::PickerX() const
{
    const size_t length = name.size();
    // The start name has 8 characters, so the picker is at 7 * 16.7 + 3 = 119.9.
    return length > 1 ? static_cast<float>(length - 1) * kAdvance + 3.0f : 3.0f;
}

std::string SaveAsName::Trimmed() const
{
    if (!name.empty() && name.back() == ' ')
        return name.substr(0, name.size() - 1);
    return name;
}

SaveAsCheck CheckSaveAsName(const std::string& trimmed)
{
    if (trimmed.empty())
        return {SaveAsStep::Invalid, {}};
    try
    {
        // Check reports a bad name by throwing, so Exists is asked only about names that passed;
        // an exception from either becomes the Error reason.
        LevelNames::Check("level name", trimmed);
        if (LevelFiles::Exists(trimmed))
            return {SaveAsStep::Overwrite, {}};
    }
    catch (const std::exception& error)
    {
        return {SaveAsStep::Error, error.what()};
    }
    return {SaveAsStep::Save, {}};
}

PopupDecision SaveAsPopup(const SaveAsCheck& check)
{
    PopupDecision decision;
    switch (check.step)
    {
    case SaveAsStep::Invalid:
        decision.opens = true;
        decision.title = kWarningTitle;
        decision.message = kInvalidNameMessage;
        decision.buttons = {{"OK", PopupAction::Release}};
        break;
    case SaveAsStep::Overwrite:
        decision.opens = true;
        decision.title = kWarningTitle;
        decision.message = kOverwriteMessage;
        decision.buttons = {{"OVERWRITE", PopupAction::SaveTypedName}, {"CANCEL", PopupAction::Release}};
        break;
    case SaveAsStep::Error:
        return SaveFailure(check.reason);
    case SaveAsStep::Save:
        // opens keeps its default here, and the action is carried in direct instead of on a
        // button.
        decision.direct = PopupAction::SaveTypedName;
        break;
    }
    return decision;
}

std::string SaveAsLocal(Data& data, const std::string& trimmed)
{
    // The target name and category are passed as arguments, so data needs no change until the save
    // has succeeded.
    std::string reason = TrySave(data, trimmed, Data::kLocalCategory);
    if (reason.empty())
    {
        data.category = Data::kLocalCategory;
        data.name = trimmed;
    }
    return reason;
}
} // namespace LevelEditor
