#pragma once
// The tests' direct access to the running window's numbered controls. The
// tool itself goes through the null-safe accessors of
// widgets/window_controls.h; a test wants the widget, and a missing one is a
// failure of the test, not a crash.
#include <stdexcept>
#include <string>

#include "widgets/main_window_handles.h"

namespace tavro {

namespace test_detail {
template <typename T>
T& Present(T* control, const char* what, int k) {
  if (control == nullptr) throw std::logic_error(std::string(what) + " " + std::to_string(k) + " is not built");
  return *control;
}
}  // namespace test_detail

inline vx_edit& Field(int k) { return test_detail::Present(mainWindow().param_fields.at(k), "field", k); }
inline vx_combobox& Choice(int k) {
  return test_detail::Present(mainWindow().param_choices.at(k), "choice", k);
}
inline vx_ellipse_button& Button(int k) {
  return test_detail::Present(mainWindow().command_buttons.at(k), "button", k);
}

}  // namespace tavro
