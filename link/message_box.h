#pragma once
// The one way the tool shows a modal message. The application installs a
// handler that opens a modal box; a box is a widget, so it opens on the
// user-interface thread only, and the handler start-up installs hands a
// message from another thread over to it without waiting. Tests install a
// capture. Without a handler, and once the program is ending, the text goes
// to standard error.
#include <functional>
#include <string>

namespace tavro {

using MessageHandler = std::function<void(const std::string& text)>;

// Shows `text` (UTF-8) and returns when the operator has dismissed it (on
// the user-interface thread; from another thread it returns at once).
void ShowMessage(const std::string& text);

// Installs a handler and returns the previous one.
MessageHandler SetMessageHandler(MessageHandler handler);

}  // namespace tavro
