#pragma once
// Modal message boxes. With a display, SDL's message box; headless (the dummy video driver, no
// display, or an answer set by a test), the caption and text go to standard error and the box
// answers at once.

#include <optional>
#include <string>

namespace platform {

enum class MessageBoxButtons { Ok, OkCancel, RetryCancel, YesNo };
enum class MessageBoxIcon { None, Information, Warning, Error };
enum class MessageBoxAnswer { Ok, Cancel, Retry, Yes, No };

MessageBoxAnswer ShowMessageBox(const std::string& text, const std::string& caption,
                                MessageBoxButtons buttons, MessageBoxIcon icon);

// While set, every box is headless and answers this (when it is one of its buttons). Unset, a
// headless box answers its cancelling button: Cancel, No, or Ok for a box with Ok alone.
void SetHeadlessMessageBoxAnswer(std::optional<MessageBoxAnswer> answer);

}  // namespace platform
