/*
 * Builds the three kinds of box the handlers and startup ask shells to show, from the fixed
 * program texts.
 */
#include "MessageRequest.h"

#include "ProgramTexts.h"

namespace form {

MessageRequest InformationRequest(std::string_view text)
{
    return {MessageKind::Information, std::string(kInformationCaption), std::string(text),
            std::string(kInformationButton)};
}

MessageRequest ErrorBoxRequest(std::string_view applicationTitle, std::string_view message)
{
    // Only this box rewrites its text, through ErrorBoxText's full-stop rule.
    return {MessageKind::Error, std::string(applicationTitle), ErrorBoxText(message), std::string(kErrorButton)};
}

MessageRequest FatalStartupRequest(std::string_view text)
{
    return {MessageKind::Error, std::string(kFatalStartupCaption), std::string(text), std::string(kErrorButton)};
}

} // namespace form
