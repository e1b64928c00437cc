/*
 * Converts a field's text to a whole number or a floating-point value with the throwing
 * conversions.
 */
#include "procedures/procedure_controls.h"

#include "widgets/conversion.h"

namespace tavro {

int32_t FieldInt(int field) { return StrToInt(FieldText(field)); }
double FieldFloat(int field) { return StrToFloat(FieldText(field)); }

}  // namespace tavro
