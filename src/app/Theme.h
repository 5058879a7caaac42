#pragma once
// The theme colours live with the pieces every room shares, so each room's views can draw with them.
#include "support/Theme.h"
