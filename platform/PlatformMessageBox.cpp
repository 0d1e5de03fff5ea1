/*
 * Shows a modal box through SDL, or answers at once and logs to standard error when a test answer
 * is set, the environment names a driver without a screen, or SDL fails to show the box. The
 * button set first becomes an ordered list of answers, and both ways rely on that order: the last
 * entry is the answer when nothing was chosen.
 */
#include "platform/PlatformMessageBox.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace platform {

namespace {

// Guards g_headlessAnswer, so one thread can set it while another opens a box.
std::mutex g_answerLock;
std::optional<MessageBoxAnswer> g_headlessAnswer;

// The order counts: the first answer goes to the Return key, the last to Escape and to a box that
// gets no choice.
std::vector<MessageBoxAnswer> ButtonsOf(MessageBoxButtons buttons)
{
    switch (buttons) {
        case MessageBoxButtons::Ok:
            return {MessageBoxAnswer::Ok};
        case MessageBoxButtons::OkCancel:
            return {MessageBoxAnswer::Ok, MessageBoxAnswer::Cancel};
        case MessageBoxButtons::RetryCancel:
            return {MessageBoxAnswer::Retry, MessageBoxAnswer::Cancel};
        case MessageBoxButtons::YesNo:
            return {MessageBoxAnswer::Yes, MessageBoxAnswer::No};
    }
    // Reached only by a value outside the enum; the list must not be empty, as callers use back().
    return {MessageBoxAnswer::Ok};
}

const char* LabelOf(MessageBoxAnswer answer)
{
    switch (answer) {
        case MessageBoxAnswer::Ok:
            return "OK";
        case MessageBoxAnswer::Cancel:
            return "Cancel";
        case MessageBoxAnswer::Retry:
            return "Retry";
        case MessageBoxAnswer::Yes:
            return "Yes";
        case MessageBoxAnswer::No:
            return "No";
    }
    return "OK";
}

bool DummyVideo()
{
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0);
}

MessageBoxAnswer Headless(const std::string& text, const std::string& caption,
                          const std::vector<MessageBoxAnswer>& buttons,
                          std::optional<MessageBoxAnswer> wanted)
{
    // A wanted answer without a button here is ignored: Yes wanted on a RetryCancel box gives
    // Cancel.
    MessageBoxAnswer answer = buttons.back();
    for (MessageBoxAnswer b : buttons)
        if (wanted && b == *wanted) answer = b;
    std::fprintf(stderr, "[message box] %s: %s -> %s\n", caption.c_str(), text.c_str(), LabelOf(answer));
    std::fflush(stderr);
    return answer;
}

}  // namespace

MessageBoxAnswer ShowMessageBox(const std::string& text, const std::string& caption,
                                MessageBoxButtons buttons, MessageBoxIcon icon)
{
    const std::vector<MessageBoxAnswer> choices = ButtonsOf(buttons);
    std::optional<MessageBoxAnswer> wanted;
    {
        // The lock covers the copy alone, so an open box does not block
        // SetHeadlessMessageBoxAnswer.
        std::lock_guard<std::mutex> guard(g_answerLock);
        wanted = g_headlessAnswer;
    }
    if (wanted || DummyVideo()) return Headless(text, caption, choices, wanted);

    std::vector<SDL_MessageBoxButtonData> data;
    for (size_t i = 0; i < choices.size(); ++i) {
        SDL_MessageBoxButtonData b{};
        // The id is the index into choices, which turns the pressed id straight back into an
        // answer.
        b.buttonid = int(i);
        b.text = LabelOf(choices[i]);
        if (i == 0) b.flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (i + 1 == choices.size()) b.flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        data.push_back(b);
    }
    SDL_MessageBoxData box{};
    box.flags = icon == MessageBoxIcon::Error     ? SDL_MESSAGEBOX_ERROR
                : icon == MessageBoxIcon::Warning ? SDL_MESSAGEBOX_WARNING
                                                  : SDL_MESSAGEBOX_INFORMATION;
    // SDL gets borrowed pointers; text, caption and data all outlive the call.
    box.title = caption.c_str();
    box.message = text.c_str();
    box.numbuttons = int(data.size());
    box.buttons = data.data();
    int pressed = -1;
    // No display to show it on: answer as a headless box does.
    if (SDL_ShowMessageBox(&box, &pressed) != 0) return Headless(text, caption, choices, std::nullopt);
    // SDL reports -1 when the box is closed without a button.
    if (pressed < 0 || size_t(pressed) >= choices.size()) return choices.back();
    return choices[size_t(pressed)];
}

void SetHeadlessMessageBoxAnswer(std::optional<MessageBoxAnswer> answer)
{
    std::lock_guard<std::mutex> guard(g_answerLock);
    g_headlessAnswer = answer;
}

}  // namespace platform
