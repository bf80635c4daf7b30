// The Presentation Manager programming interface: everything a PM program includes.
#pragma once

#include "pmdef.h"
#include "pmwin.h"
#include "pmgpi.h"
