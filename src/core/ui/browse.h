#pragma once

// The grid pieces every register stands on, one class a file.
#include "browsecontroller.h"
#include "browsefooter.h"
#include "browsemodel.h"
#include "browserows.h"
#include "typedrowmodel.h"
