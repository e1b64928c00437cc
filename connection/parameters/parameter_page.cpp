/*
 * Snapshots the running window's numeric parameter fields, indexed by field number, and the
 * current index of every selector, so the write works from one copy of the page.
 */
#include "connection/parameters/parameter_page.h"

#include "connection/parameters/parameter_fields.h"
#include "widgets/window_controls.h"

namespace tavro {

ParameterPage ReadParameterPage() {
  ParameterPage page;
  for (const ParameterField& parameter : kParameterFields) {
    // The page's field array is indexed by field number, so it must reach past the highest field
    // in the table (85).
    page.fields[static_cast<size_t>(parameter.field)] = FieldText(parameter.field);
  }
  for (int k = 0; k < kParameterChoiceCount; ++k) page.choices[static_cast<size_t>(k)] = ChoiceIndex(k);
  return page;
}

}  // namespace tavro
