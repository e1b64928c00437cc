#include "app/shell/error_guard.h"

#include <exception>

#include "link/message_box.h"

namespace tavro {

void RunGuarded(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const std::exception& error) {
    // Conversion and file errors among them: their text is the message.
    ShowMessage(error.what());
  } catch (...) {
    // An error of a foreign kind: shown as a standard error without text.
    ShowMessage(std::string());
  }
}

}  // namespace tavro
