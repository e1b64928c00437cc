// Planted for the floor check's own test: the simulator may not use the
// tool's serial port.
#include "link/serial_port.h"
#include "link/register_map.h"
