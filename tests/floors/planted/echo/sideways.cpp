// Planted for the floor check's own test: a subsystem may use the ones it
// builds on (the connection), not one built on it (the procedures).
#include "connection/control/link_objects.h"
#include "procedures/stage_settings.h"
