#include <ime_core.h>

#include "base/low.h"
