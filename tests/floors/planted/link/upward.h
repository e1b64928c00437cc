#pragma once
// Planted for the floor check's own test: the link may not reach the window.
#include "app/shell/shell_state.h"
