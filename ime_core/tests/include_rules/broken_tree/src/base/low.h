#pragma once

#include "data/high.h"
