#pragma once

#include "base/low.h"
#include "high_neighbour.h"
