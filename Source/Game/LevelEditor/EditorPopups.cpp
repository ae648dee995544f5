/*
 * Decides what an editor operation leads to and turns save failures into text. DecidePopup returns
 * either a pop-up or an action to run at once; TrySave returns a reason that SaveFailure can wrap
 * in a modal and FitToPopup can break into lines. Apart from TrySave, which writes through the
 * level data, the functions only build values.
 */
#include "Game/LevelEditor/EditorPopups.h"

#include "Game/Levels/LevelData.h"

#include <algorithm>
#include <exception>
#include <string_view>

namespace LevelEditor
{
namespace
{
PopupDecision Warning(std::string message, std::vector<PopupButton> buttons)
{
    PopupDecision decision;
    decision.opens = true;
    decision.title = kWarningTitle;
    decision.message = std::move(message);
    decision.buttons = std::move(buttons);
    return decision;
}

PopupDecision Direct(PopupAction action)
{
    PopupDecision decision;
    decision.direct = action;
    return decision;
}
} // namespace

PopupDecision DecidePopup(EditorOperation operation, const std::string& name, const std::string& category, bool valid)
{
    switch (operation)
    {
    case EditorOperation::Save:
        // The first failed check decides the message: an unnamed level that is also invalid is
        // told only about its name. Neither of the first two warnings offers a way to save anyway.
        if (name.empty())
            return Warning(kNotNamedMessage, {{"OK", PopupAction::Release}});
        if (category != Data::kLocalCategory)
            return Warning(kOtherCategoryMessage, {{"OK", PopupAction::Release}});
        if (valid)
            return Direct(PopupAction::SaveAndClosePanel);
        return Warning(kInvalidSaveMessage,
                       {{"CONTINUE", PopupAction::SaveAndClosePanel}, {"CANCEL", PopupAction::Release}});
    case EditorOperation::SaveAs:
        if (valid)
            return Direct(PopupAction::ExitToSaveAs);
        // Going on from the warning also closes the panel, unlike the direct exit for a valid
        // level.
        return Warning(kInvalidSaveMessage,
                       {{"CONTINUE", PopupAction::ExitToSaveAsAndClosePanel}, {"CANCEL", PopupAction::Release}});
    case EditorOperation::Test:
        if (valid)
            return Direct(PopupAction::StartTest);
        return Warning(kInvalidTestMessage, {{"OK", PopupAction::Release}});
    }
    // Reached only by a value outside the enum; the result opens nothing and its direct action is
    // Release.
    return {};
}

PopupDecision SaveFailure(const std::string& reason)
{
    PopupDecision decision;
    decision.opens = true;
    decision.title = kErrorTitle;
    decision.message = reason;
    decision.buttons = {{"OK", PopupAction::Release}};
    return decision;
}

std::string FitToPopup(const std::string& message)
{
    std::string fitted;
    size_t start = 0;
    while (start <= message.size())
    {
        // Without a further break, find returns npos and min turns that into the end of the
        // message.
        const size_t end = std::min(message.find('\n', start), message.size());
        std::string_view line(message.data() + start, end - start);
        while (line.size() > kPopupLineLength)
        {
            // One character more than the limit, because a blank at index 56 still leaves 56
            // characters before it.
            const std::string_view head = line.substr(0, kPopupLineLength + 1);
            size_t cut = head.rfind(' ');
            size_t skip = 1; // the blank gives way to the break
            // A blank at index 0 is refused, as cutting there would produce an empty line.
            if (cut == std::string_view::npos || cut == 0)
            {
                cut = head.substr(0, kPopupLineLength).rfind('/');
                // The slash stays at the end of its line, and since no blank is dropped, skip
                // becomes 0. The search covers just 56 characters, so the slash itself fits.
                cut = cut == std::string_view::npos || cut == 0 ? kPopupLineLength : cut + 1;
                skip = 0;
            }
            fitted.append(line.substr(0, cut)).push_back('\n');
            // The cut is at least 1, so the loop ends, and cut plus skip is at most 57, which a
            // line longer than 56 always has.
            line.remove_prefix(cut + skip);
        }
        fitted.append(line);
        if (end == message.size())
            break;
        fitted.push_back('\n');
        start = end + 1;
    }
    return fitted;
}

std::string TrySave(Data& data, const std::string& name, const std::string& category)
{
    // Exceptions not derived from std::exception pass on to the caller.
    try
    {
        if (data.Save(name, category))
            return {};
        return "The level \"" + name + "\" could not be saved";
    }
    catch (const std::exception& error)
    {
        std::string reason = error.what();
        // An empty reason would read as success, so a general sentence replaces it.
        return reason.empty() ? "The level \"" + name + "\" could not be saved" : reason;
    }
}
} // namespace LevelEditor
